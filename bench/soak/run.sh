#!/usr/bin/env bash
# Crash soak of the local finance service (soak.mts): concurrent writers over every kind of change,
# the service killed with SIGKILL at random moments and started again, the database checked after
# each start. The service is bundled once (bench/build/soak) so a restart costs no compile.
# Environment: KILLS (default 200), SOAK_MAX_SECONDS (default 5400).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bin=$repo/service/node_modules/.bin
if [[ ! -x $bin/tsx || ! -x $bin/esbuild ]]; then
    echo "bench/soak: run 'npm ci' in service/ first (needs $bin/tsx and $bin/esbuild)" >&2
    exit 2
fi
build=$repo/bench/build/soak
mkdir -p "$build"
"$bin/esbuild" "$repo/service/src/server.ts" --bundle --platform=node --format=esm --packages=external \
    --target=node20 --log-level=warning --outfile="$build/server.mjs"
# The bundle's packages are the service's own.
ln -sfn "$repo/service/node_modules" "$build/node_modules"
SOAK_SERVER=$build/server.mjs exec "$bin/tsx" "$here/soak.mts" "$@"
