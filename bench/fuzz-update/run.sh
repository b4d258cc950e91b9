#!/usr/bin/env bash
# Bounded fuzz run of the update task's parsers (manifest, semantic version,
# minisign signature and public key) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Not part of `make test`.
#
#   bench/fuzz-update/run.sh [seconds]    (default 120)
#
# Target: zero crashes in the time budget. Prints the executions run and the
# rate; exits 1 when libFuzzer finds a crash (the input is kept in the build
# folder), 2 when it cannot build.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
lib=$repo/desktop/src/lib
seconds=${1:-${FUZZ_SECONDS:-120}}
build=$repo/bench/build/fuzz-update
mkdir -p "$build/corpus" "$build/crashes"

if ! command -v clang++ >/dev/null; then
    echo "bench/fuzz-update: clang++ is missing (Debian package clang)" >&2
    exit 2
fi
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$lib" "$here/fuzz_update.cpp" "$lib/semver.cpp" "$lib/base64.cpp" "$lib/update_manifest.cpp" \
    "$lib/minisign.cpp" $(pkg-config --cflags --libs libsodium) -o "$build/fuzz_update" || exit 2

# Seeds: a manifest of each shape, a signature file of each kind and a public key.
seeds=$build/seeds
mkdir -p "$seeds"
printf '%s' '{"version":"0.3.0","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64":{"url":"https://d/f","signature":"s"}}}' >"$seeds/platforms.json"
printf '%s' '{"version":"1.0.0-rc.1+b.2","url":"https://d/f","signature":"s"}' >"$seeds/top-level.json"
printf '%s' '1.0.0-alpha.beta.11+exp.sha.5114f85' >"$seeds/version"
key=$(mktemp -d)
trap 'rm -rf "$key"' EXIT
minisign -G -W -p "$key/k.pub" -s "$key/k.sec" >/dev/null
printf 'package' >"$key/p"
minisign -S -s "$key/k.sec" -m "$key/p" -x "$seeds/prehashed.minisig" >/dev/null
minisign -S -l -s "$key/k.sec" -m "$key/p" -x "$seeds/legacy.minisig" >/dev/null
base64 -w0 "$seeds/prehashed.minisig" >"$seeds/prehashed.minisig.b64"
cp "$key/k.pub" "$seeds/key.pub"

log=$build/fuzz.log
"$build/fuzz_update" "$build/corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/" -print_final_stats=1 >"$log" 2>&1
status=$?
runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log" | tail -1)
echo "fuzz-update: ${runs:-?} executions in ${seconds} s (${rate:-?} per second), corpus $(ls "$build/corpus" | wc -l) inputs"
if ((status != 0)); then
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -20
    echo "fuzz-update: crash found: target NOT met (log: $log)"
    exit 1
fi
echo "fuzz-update: 0 crashes: target met"
