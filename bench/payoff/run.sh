#!/usr/bin/env bash
# Payoff benchmark of the client's debt simulation: the plan and its schedule recomputed for 5, 20
# and 100 debts in Node, median of RUNS (default 300) recomputations per size, against a bare loop
# over the same debts and months measured in the same run.
# Targets (median): 20 debts under 2 ms, 100 debts under 10 ms. Exits 1 when one is missed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
tsx=$repo/service/node_modules/.bin/tsx
if [[ ! -x $tsx ]]; then
    echo "bench/payoff: run 'npm ci' in service/ first (needs $tsx)" >&2
    exit 2
fi
exec "$tsx" "$here/payoff-bench.mts" "$@"
