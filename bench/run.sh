#!/usr/bin/env bash
# Runs every benchmark (bench/<name>/run.sh) to its end, one after the other, even when one
# misses a target or breaks, then says which did and exits 1 if any did.
#
# A benchmark exits 0 when it meets its targets and non-zero when it does not (1: a target
# missed, after printing every figure; anything else: it could not run). A line of its own
# output saying a target is "NOT met" or "MISSED" counts as a miss too, whatever its status.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

failed=()
count=0
for script in "$here"/*/run.sh; do
    name=$(basename "$(dirname "$script")")
    count=$((count + 1))
    echo "==== bench/$name"
    log=$(mktemp "${TMPDIR:-/tmp}/fenmor-bench-$name.XXXXXX")
    "$script" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if ((status != 0)); then
        failed+=("$name (exit status $status)")
    elif grep -qE '\b(NOT met|MISSED)\b' "$log"; then
        failed+=("$name (a target missed)")
    fi
    rm -f "$log"
    echo
done

if ((count == 0)); then
    echo "no benchmark found under $here" >&2
    exit 2
fi
if ((${#failed[@]})); then
    echo "bench: $count benchmarks run; missed or broken:"
    printf '  %s\n' "${failed[@]}"
    exit 1
fi
echo "bench: $count benchmarks run; every target met"
