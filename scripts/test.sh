#!/usr/bin/env bash
# Runs every suite and ends with one line "N passed, N failed" over all of them.
# Expects `make shell shell-test` to have built both builds of the web client and both shells.
set -uo pipefail
cd "$(dirname "$0")/.."

passed=0
failed=0
status=0
log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT

add() {  # add <suite> <passed> <failed>
  passed=$((passed + $2))
  failed=$((failed + $3))
  printf '%-28s %4d passed, %d failed\n' "$1:" "$2" "$3"
  if (($3 > 0)); then status=1; fi
}

echo "== shell unit tests (GoogleTest)"
ctest --test-dir desktop/build-test --output-on-failure 2>&1 | tee "$log_dir/ctest.log"
total=$(sed -nE 's/.* tests failed out of ([0-9]+).*/\1/p' "$log_dir/ctest.log" | tail -1)
bad=$(sed -nE 's/.*, ([0-9]+) tests failed out of.*/\1/p' "$log_dir/ctest.log" | tail -1)
if [[ -z $total ]]; then add "shell unit" 0 1; else add "shell unit" $((total - bad)) "$bad"; fi

echo "== shell unit tests on Windows (mingw-w64 build under Wine)"
# One run of the one test program in a fresh Wine prefix; Mono and Gecko are
# not needed, so the prefix is set up without them.
win_tests=$PWD/desktop/build-win/fenmor_unit_tests.exe
wine_env=(WINEPREFIX="$log_dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
(cd "$log_dir" && env "${wine_env[@]}" /usr/lib/wine/wine64 "$win_tests") 2>&1 | tee "$log_dir/wine.log"
wine_status=${PIPESTATUS[0]}
env "${wine_env[@]}" /usr/lib/wine/wineserver -k 2>/dev/null
p=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$log_dir/wine.log" | tail -1)
f=$(sed -nE 's/^ *([0-9]+) FAILED TESTS?$/\1/p' "$log_dir/wine.log" | tail -1)
f=${f:-0}
if [[ -z $p ]] || { ((wine_status != 0)) && ((f == 0)); }; then f=$((f + 1)); fi
add "shell unit on Wine" "${p:-0}" "$f"

vitest_suite() {  # vitest_suite <label> <folder>
  local report=$log_dir/$2-vitest.json
  (cd "$2" && npx vitest run --reporter=default --reporter=json --outputFile="$report")
  if [[ -f $report ]]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.success?0:(r.numFailedTests?0:1)))' "$report")
    add "$1" "$p" "$f"
  else
    add "$1" 0 1
  fi
}

echo "== web client tests (Vitest)"
vitest_suite "web client" web

echo "== local service tests (Vitest)"
vitest_suite "local service" service

echo "== local service type check"
if (cd service && npm run --silent check); then add "service check" 1 0; else add "service check" 0 1; fi

echo "== web client type check and lint"
if (cd web && npm run --silent check); then add "web check" 1 0; else add "web check" 0 1; fi

echo "== client builds (the desktop build holds no test double)"
node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$log_dir/builds.tap" web/scripts/builds.test.mjs
p=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$log_dir/builds.tap" | tail -1)
f=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$log_dir/builds.tap" | tail -1)
if [[ -z $p ]]; then add "client builds" 0 1; else add "client builds" "$p" "${f:-0}"; fi

echo "== client end-to-end (Playwright in Chromium)"
(cd web && CI=1 PLAYWRIGHT_JSON="$log_dir/playwright.json" npx playwright test)
if [[ -f $log_dir/playwright.json ]]; then
  read -r p f < <(node -e 'const r=require(process.argv[1]).stats;console.log(r.expected, r.unexpected + r.flaky)' "$log_dir/playwright.json")
  add "client end-to-end" "$p" "$f"
else
  add "client end-to-end" 0 1
fi

echo "== shell end-to-end (WebKitWebDriver under Xvfb)"
node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$log_dir/e2e.tap" \
  desktop/tests/e2e/*.test.mjs
p=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$log_dir/e2e.tap" | tail -1)
f=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$log_dir/e2e.tap" | tail -1)
if [[ -z $p ]]; then add "shell end-to-end" 0 1; else add "shell end-to-end" "$p" "${f:-0}"; fi

echo
echo "$passed passed, $failed failed"
exit $status
