#!/usr/bin/env bash
# Start-up benchmark of the desktop shell against a bare WebKitGTK window.
#
# Both programs show the same client page in a 1280x800 window: the release
# shell from its embedded asset table, bare_window from the files on disk.
# Each is measured the same external way, on a private Xvfb, session bus and
# unlocked keyring:
#   - start: time from exec to the web view's first contentful paint (its
#     first frame with text or an image in it), which paint_probe.so, preloaded
#     into both programs by paint_watch, takes from the engine's own paint
#     timing; nothing depends on what the page looks like;
#   - memory: VmRSS of the program's own process once the page has painted
#     and settled, plus (for information) the sum over its WebKit processes.
#
# Then the wait a user feels: the shell started a third way each run, signed in
# (the session token in the keyring as the shell stores it) to a household of
# ROWS transactions served by the local finance service on the address the
# shell is built to call (web/.api-origin, http://127.0.0.1:8787 by default;
# the bench stops with status 2 if something else listens there). From the
# probe's own script world, which shares the page's document:
#   - dashboard: time from exec to every dashboard card drawn with its figures
#     (the page's data-page="dashboard" with nothing in it marked data-loading,
#     two animation frames later), as a ratio to the bare window's first paint;
#   - opening the ledger and the recurring page from the side navigation, CLICKS
#     times each per run, alternately, 0.5 s apart: time from the click to the
#     page drawn with its rows and figures, p50 over every click of every run.
#
# Environment: RUNS (measured runs per program, default 11), WARMUP (unreported
# runs per program first, default 1), SETTLE (seconds between first paint and
# the memory sample, default 1.5), ROWS (the household's transactions, default
# 100000), CLICKS (opens of each page per signed-in run, default 3),
# STARTUP_DB (a path: build the household's database there once and reuse it
# on later runs), SCREENSHOTS (a directory: keeps, for the first measured run
# of each program, the screen right after first paint was reported,
# <program>-first-paint.png, and when memory was sampled, <program>-settled.png;
# signed-in-dashboard.png as the dashboard was reported drawn, and
# signed-in-last-page.png after the last open).
#
# Exits 0 when every target is met, 1 when one is missed (after printing every
# figure), 2 when the benchmark could not run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bench_build=$repo/bench/build
shell_build=$repo/desktop/build
shell_exe=$shell_build/fenmor
asset_blob=$shell_build/generated/fenmor_assets.bin
web_dist=$repo/web/dist-desktop
tsx=$repo/service/node_modules/.bin/tsx

screen=1280x800x24

if [[ ${1:-} != --measure ]]; then
    # ---- Outer part: build, temp dir, display; the measuring runs in a bus session.
    runs=${RUNS:-11}
    warmup=${WARMUP:-1}
    settle=${SETTLE:-1.5}
    [[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive integer" >&2; exit 2; }
    [[ $warmup =~ ^[0-9]+$ ]] || { echo "WARMUP must be a whole number" >&2; exit 2; }
    [[ $settle =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "SETTLE must be a number of seconds" >&2; exit 2; }
    rows=${ROWS:-100000}
    clicks=${CLICKS:-3}
    [[ $rows =~ ^[1-9][0-9]*$ ]] || { echo "ROWS must be a positive integer" >&2; exit 2; }
    [[ $clicks =~ ^[1-9][0-9]*$ ]] || { echo "CLICKS must be a positive integer" >&2; exit 2; }
    household_db=
    if [[ -n ${STARTUP_DB:-} ]]; then
        mkdir -p "$(dirname "$STARTUP_DB")"
        household_db=$(cd "$(dirname "$STARTUP_DB")" && pwd)/$(basename "$STARTUP_DB")
    fi
    [[ -x $tsx ]] || { echo "bench/startup: run 'npm ci' in service/ first (needs $tsx)" >&2; exit 2; }

    # The release shell calls the service at the address it was built with; the
    # bench serves its household there, so nothing else may listen on it.
    api_origin=$(cat "$repo/web/.api-origin" 2>/dev/null || echo http://127.0.0.1:8787)
    if [[ ! $api_origin =~ ^http://127\.0\.0\.1:([0-9]+)$ ]]; then
        echo "bench/startup: the shell is built to call the service at $api_origin; the bench can serve only http://127.0.0.1:<port>" >&2
        exit 2
    fi
    api_port=${BASH_REMATCH[1]}
    if (exec 3<>"/dev/tcp/127.0.0.1/$api_port") 2>/dev/null; then
        echo "bench/startup: $api_origin is taken, and the shell is built to call its service there." >&2
        echo "  Stop what listens on port $api_port, or build the shell for a free port (make shell PORT=<port>), and run again." >&2
        exit 2
    fi
    screenshots=
    if [[ -n ${SCREENSHOTS:-} ]]; then
        mkdir -p "$SCREENSHOTS"
        screenshots=$(cd "$SCREENSHOTS" && pwd)
    fi

    if [[ ! -x $shell_exe || ! -f $asset_blob ]]; then
        echo "Building the release shell in $shell_build ..."
        cmake -S "$repo/desktop" -B "$shell_build" -DCMAKE_BUILD_TYPE=Release -DFENMOR_BUILD_TESTS=OFF >/dev/null
        cmake --build "$shell_build" -j2 >/dev/null
    fi
    cmake -S "$here" -B "$bench_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$bench_build" -j2 >/dev/null

    tmp=$(mktemp -d "${TMPDIR:-/tmp}/fenmor-startup.XXXXXX")
    xvfb_pid=
    session_pid=
    # shellcheck disable=SC2317 # run from the EXIT trap
    cleanup() {
        local status=$?
        trap - EXIT INT TERM
        # The measuring part stops its own programs and keyring; then the bus goes.
        if [[ -s $tmp/measure.pid ]]; then kill -TERM "$(cat "$tmp/measure.pid")" 2>/dev/null || true; fi
        if [[ -n $session_pid ]]; then wait "$session_pid" 2>/dev/null || true; fi
        if [[ -n $xvfb_pid ]]; then
            kill -TERM "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        rm -rf "$tmp"
        exit "$status"
    }
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # Every run starts the same executable even if desktop/build is rebuilt meanwhile.
    cp "$shell_exe" "$tmp/fenmor"
    cp "$asset_blob" "$tmp/fenmor_assets.bin"

    # The client's index.html refers to its files from the site root
    # ("/assets/..."), which under file:// is the file system's root: the
    # baseline loads a copy whose references are relative to the page.
    cp -r "$web_dist" "$tmp/page"
    sed -i -E 's#(src|href)="/#\1="./#g' "$tmp/page/index.html"

    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $tmp/display ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    [[ -s $tmp/display ]] || { echo "Xvfb did not report a display" >&2; exit 1; }
    display=:$(tr -dc '0-9' <"$tmp/display")

    mkdir -p "$tmp/home" "$tmp/home/.config" "$tmp/home/.local/share" "$tmp/home/.local/state" "$tmp/home/.cache"
    mkdir -m 700 "$tmp/runtime"
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XAUTHORITY \
        DISPLAY="$display" HOME="$tmp/home" \
        XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
        XDG_STATE_HOME="$tmp/home/.local/state" XDG_CACHE_HOME="$tmp/home/.cache" \
        XDG_RUNTIME_DIR="$tmp/runtime" GDK_BACKEND=x11 \
        BENCH_TMP="$tmp" BENCH_RUNS="$runs" BENCH_WARMUP="$warmup" BENCH_SETTLE="$settle" \
        BENCH_SCREEN="$screen" BENCH_SCREENSHOTS="$screenshots" \
        BENCH_ROWS="$rows" BENCH_CLICKS="$clicks" BENCH_DB="$household_db" BENCH_API_ORIGIN="$api_origin" BENCH_API_PORT="$api_port" \
        dbus-run-session -- bash "$here/run.sh" --measure 4>&1 5>&2 >"$tmp/bus.log" 2>&1 &
    session_pid=$!
    status=0
    wait "$session_pid" || status=$?
    session_pid=
    exit "$status"
fi

# ---- Measuring part: runs inside the bus session with the temp HOME.
# The bus and the services it starts talk on the session's stdout and stderr
# (kept in bus.log); the report goes to the caller's, passed in as 4 and 5.
exec 1>&4 2>&5 4>&- 5>&-
tmp=$BENCH_TMP
runs=$BENCH_RUNS
warmup=$BENCH_WARMUP
settle=$BENCH_SETTLE
screenshots=$BENCH_SCREENSHOTS
rows=$BENCH_ROWS
clicks=$BENCH_CLICKS
echo $$ >"$tmp/measure.pid"

keyring_pid=
household_pid=
watch_pid=
prog_pid=
stop_all() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $prog_pid ]]; then kill -TERM "$prog_pid" 2>/dev/null || true; fi
    if [[ -n $watch_pid ]]; then wait "$watch_pid" 2>/dev/null || true; fi
    if [[ -n $household_pid ]]; then
        kill -TERM "$household_pid" 2>/dev/null || true
        wait "$household_pid" 2>/dev/null || true
    fi
    if [[ -n $keyring_pid ]]; then
        kill -TERM "$keyring_pid" 2>/dev/null || true
        wait "$keyring_pid" 2>/dev/null || true
    fi
    rm -f "$tmp/measure.pid"
    exit "$status"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# An unlocked login keyring for the shell's Secret Service look-up.
printf '%s' bench-password |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$tmp/keyring.log" 2>&1 &
keyring_pid=$!
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
        break
    fi
    kill -0 "$keyring_pid" 2>/dev/null || { cat "$tmp/keyring.log" >&2; echo "the keyring did not start" >&2; exit 1; }
    sleep 0.1
done

# The household the signed-in starts show, and its owner's session token.
echo "Preparing a household of $rows transactions served on $BENCH_API_ORIGIN ..."
# Node itself (no tsx wrapper in between) gets the TERM that stops its service.
(cd "$repo/service" && exec node --import tsx "$here/household.mts" \
    "${BENCH_DB:-$tmp/household.sqlite}" "$BENCH_API_PORT" "$rows" "$tmp/token") >"$tmp/household.log" 2>&1 &
household_pid=$!
until grep -q '^ready ' "$tmp/household.log"; do
    if ! kill -0 "$household_pid" 2>/dev/null; then
        tail -n 20 "$tmp/household.log" >&2
        echo "bench/startup: the household's service did not start on $BENCH_API_ORIGIN" >&2
        exit 2
    fi
    sleep 0.2
done
session_token=$(<"$tmp/token")
rm -f "$tmp/token"
grep '^household: ' "$tmp/household.log" || true
echo

# The session as the shell keeps it: its schema, service and account.
session_attributes=(service io.fenmor.desktop account session)
store_session() {
    printf '%s' "$session_token" |
        secret-tool store --label="Fenmor session" xdg:schema io.fenmor.desktop.Credential "${session_attributes[@]}"
}
clear_session() { secret-tool clear "${session_attributes[@]}" 2>/dev/null || true; }

# Live descendants of a process (zombies left to init count as gone).
descendants() {
    ps -e -o pid=,ppid=,stat= | awk -v root="$1" '
        { parent[$1] = $2; state[$1] = $3 }
        END {
            for (p in parent) {
                if (state[p] ~ /^Z/) continue
                for (q = parent[p]; q != "" && q > 1; q = parent[q]) if (q == root) { print p; break }
            }
        }'
}

alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}

rss_kib() { awk '/^VmRSS:/ { print $2; found = 1 } END { if (!found) print 0 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# run_watched [-d <picture>] <label> <last line> <paint_watch options> -- <program>
# [args...]: starts the program under paint_watch and waits for its line <last
# line> ("painted", or "done" with a plan); sets prog_pid. Fails with the reason
# on stderr. -d: takes a screenshot as soon as a page is reported drawn.
run_watched() {
    local picture=
    if [[ $1 == -d ]]; then
        picture=$2
        shift 2
    fi
    local label=$1 last=$2
    shift 2
    local line
    : >"$out"
    "$bench_build/paint_watch" -p "$bench_build/paint_probe.so" "$@" >"$out" 2>>"$tmp/$label.log" &
    watch_pid=$!
    until grep -qE "^($last|failed)" "$out"; do
        kill -0 "$watch_pid" 2>/dev/null || break
        if [[ -n $picture ]] && grep -q '^drawn' "$out"; then
            import -window root "$picture"
            picture=
        fi
        sleep 0.01
    done
    prog_pid=$(sed -n 's/^started pid=//p' "$out")
    if ! grep -q "^$last" "$out"; then
        line=$(grep '^failed' "$out" || true)
        wait "$watch_pid" || true
        watch_pid=
        prog_pid=
        echo "$label: ${line:-paint_watch ended without a result}" >&2
        tail -n 20 "$tmp/$label.log" >&2 || true
        return 1
    fi
}

# stop_watched [<pids>]: stops the program; waits for its WebKit processes (their
# pids given, else looked up now) to end, so the next run starts clean.
stop_watched() {
    local children=${1-$(descendants "$prog_pid")} left p
    kill -TERM "$prog_pid"
    wait "$watch_pid" || true
    watch_pid=
    prog_pid=
    for _ in $(seq 500); do
        left=
        for p in $children; do if alive "$p"; then left+=" $p"; fi; done
        [[ -z $left ]] && break
        sleep 0.01
    done
    for p in $left; do kill -KILL "$p" 2>/dev/null || true; done
}

out=$tmp/watch.out

# measure [-s] <label> <program> [args...]: one start of the program (-s: keep
# screenshots if asked for); sets result="<first paint ms> <VmRSS main KiB>
# <VmRSS incl. WebKit KiB> <processes> <first paint ms by the page's own clock>".
measure() {
    local shots=
    if [[ $1 == -s ]]; then
        shots=$screenshots
        shift
    fi
    local label=$1
    shift
    result=
    run_watched "$label" painted -T 30000 -- "$@" || return 1
    local line
    line=$(grep '^painted' "$out")
    local ms=${line#painted ms=}
    ms=${ms%% *}
    local page_ms=${line##*page_ms=}
    if [[ -n $shots ]]; then import -window root "$shots/$label-first-paint.png"; fi

    sleep "$settle"
    if ! alive "$prog_pid"; then
        echo "$label: the program ended before its memory was sampled" >&2
        tail -n 20 "$tmp/$label.log" >&2 || true
        return 1
    fi
    local main all children p count
    main=$(rss_kib "$prog_pid")
    children=$(descendants "$prog_pid")
    all=$main
    count=1
    for p in $children; do
        all=$((all + $(rss_kib "$p")))
        count=$((count + 1))
    done
    if [[ -n $shots ]]; then import -window root "$shots/$label-settled.png"; fi

    stop_watched "$children"
    result="$ms $main $all $count $page_ms"
}

# The signed-in start: the dashboard first, then each page opened CLICKS times.
plan="dashboard;ledger=/transactions,recurring=/recurring;$clicks;500"

# measure_signed_in [-s] <program> [args...]: one start of the program with the
# session stored (-s: keep screenshots if asked for); sets result="<first paint
# ms> <dashboard drawn ms> <dashboard drawn ms by the page's own clock>" and
# opened to the "<page> <ms>" lines of its opens, in order; requests to the
# "<start> <end> <address>" lines of what the page had fetched by then.
measure_signed_in() {
    local shots=
    if [[ $1 == -s ]]; then
        shots=$screenshots
        shift
    fi
    result=
    local shot=()
    # Taken while the plan goes on: the first click comes 0.5 s after the dashboard is drawn.
    if [[ -n $shots ]]; then shot=(-d "$shots/signed-in-dashboard.png"); fi
    store_session
    local watched=0
    run_watched "${shot[@]}" signed-in "done" -T 60000 -P "$plan" -- "$@" || watched=$?
    clear_session
    ((watched == 0)) || return 1
    if [[ -n $shots ]]; then import -window root "$shots/signed-in-last-page.png"; fi
    stop_watched
    local painted drawn
    painted=$(sed -n 's/^painted ms=\([0-9.]*\).*/\1/p' "$out")
    drawn=$(sed -n 's/^drawn page=dashboard ms=\([0-9.]*\) page_ms=\([0-9.]*\)/\1 \2/p' "$out")
    opened=$(sed -n 's/^opened //p' "$out")
    requests=$(sed -n 's/^request //p' "$out")
    result="$painted $drawn"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

page_url=file://$tmp/page/index.html
shell_cmd=("$tmp/fenmor")
bare_cmd=("$bench_build/bare_window" "$page_url")

echo "Fenmor desktop start-up benchmark"
echo "  display $DISPLAY (Xvfb ${BENCH_SCREEN}), private session bus, unlocked keyring, temp HOME"
echo "  shell: ${shell_cmd[*]} (copy of $shell_exe)"
echo "  bare:  ${bare_cmd[*]}"
echo "  first paint: the web view's first contentful paint, from its own paint timing (paint_probe.so);"
echo "               memory sampled ${settle} s after first paint"
echo "  signed-in: the shell again, the session in the keyring, $rows transactions served on $BENCH_API_ORIGIN;"
echo "             the dashboard drawn, then the ledger and the recurring page opened $clicks times each"
echo "  $runs measured runs per program, alternating, after $warmup unreported warm-up run(s) each"
echo "  load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
echo

for ((i = 1; i <= warmup; i++)); do
    measure shell "${shell_cmd[@]}"
    measure bare "${bare_cmd[@]}"
    measure_signed_in "${shell_cmd[@]}"
done

printf '%-4s %-9s %15s %13s %29s %13s\n' run program "first paint ms" "RSS main MiB" "RSS incl. WebKit MiB (procs)" "page's own ms"
: >"$tmp/shell.res"
: >"$tmp/bare.res"
: >"$tmp/signed-in.res"
: >"$tmp/opened.res"
programs=(shell bare signed-in)
for ((i = 1; i <= runs; i++)); do
    # Rotate which program goes first so none always runs on another's heels.
    order=("${programs[@]:(i - 1) % 3}" "${programs[@]:0:(i - 1) % 3}")
    for label in "${order[@]}"; do
        shot=()
        if ((i == 1)); then shot=(-s); fi
        case $label in
        shell) measure "${shot[@]}" shell "${shell_cmd[@]}" ;;
        bare) measure "${shot[@]}" bare "${bare_cmd[@]}" ;;
        signed-in)
            measure_signed_in "${shot[@]}" "${shell_cmd[@]}"
            echo "$result" >>"$tmp/signed-in.res"
            awk -v run="$i" 'NF { print run, $0 }' <<<"$opened" >>"$tmp/opened.res"
            if ((i == 1)); then
                requests_seen=$requests
                requests_drawn=$(cut -d' ' -f3 <<<"$result")
            fi
            read -r ms drawn _ <<<"$result"
            printf '%-4s %-9s %15s   dashboard drawn %s ms; opened (ms):%s\n' "$i" "$label" "$ms" "$drawn" \
                "$(awk '{ list[$1] = list[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; names[++n] = $1 } }
                        END { for (k = 1; k <= n; k++) printf "  %s%s", names[k], list[names[k]] }' <<<"$opened")"
            continue
            ;;
        esac
        echo "$result" >>"$tmp/$label.res"
        read -r ms main all count page_ms <<<"$result"
        printf '%-4s %-9s %15s %13s %25s (%s) %13s\n' "$i" "$label" "$ms" "$(mib "$main")" "$(mib "$all")" "$count" "$page_ms"
    done
done

col() { awk -v c="$1" '{ print $c }' "$2" | median; }
shell_ms=$(col 1 "$tmp/shell.res")
bare_ms=$(col 1 "$tmp/bare.res")
shell_rss=$(col 2 "$tmp/shell.res")
bare_rss=$(col 2 "$tmp/bare.res")
shell_all=$(col 3 "$tmp/shell.res")
bare_all=$(col 3 "$tmp/bare.res")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict <ratio> <target>: whether the target is met, and by how much it is missed.
verdict() {
    awk -v r="$1" -v t="$2" 'BEGIN {
        if (r <= t) print "met"
        else printf "NOT met (%.1f%% over the target)\n", (r / t - 1) * 100
    }'
}

echo
echo "Medians over $runs runs"
printf '  %-38s shell %8.1f ms    bare %8.1f ms\n' "start (exec -> first paint)" "$shell_ms" "$bare_ms"
printf '  %-38s shell %8s MiB   bare %8s MiB\n' "memory (VmRSS, main process)" "$(mib "$shell_rss")" "$(mib "$bare_rss")"
printf '  %-38s shell %8s MiB   bare %8s MiB\n' "memory incl. WebKit processes (info)" "$(mib "$shell_all")" "$(mib "$bare_all")"
echo
r_start=$(ratio "$shell_ms" "$bare_ms")
r_mem=$(ratio "$shell_rss" "$bare_rss")
r_all=$(ratio "$shell_all" "$bare_all")
missed=()
v_start=$(verdict "$r_start" 1.15)
v_mem=$(verdict "$r_mem" 1.10)
[[ $v_start == met ]] || missed+=("start ratio")
[[ $v_mem == met ]] || missed+=("memory ratio")
echo "Ratios shell/bare"
echo "  start:  $r_start  (target <= 1.15): $v_start"
echo "  memory: $r_mem  (target <= 1.10): $v_mem"
echo "  memory incl. WebKit processes: $r_all  (information)"
# Both first paints are of the booted client; the bare window boots with no
# shell to answer, so the difference is what the shell's side of boot
# (credential read, native theme and icon, serving the files) costs. It is the
# median of the differences within each run, whose two starts follow each
# other: a slow spell of the machine then slows both sides of a difference
# instead of one side of the two medians.
boot_ms=$(paste -d' ' <(cut -d' ' -f1 "$tmp/shell.res") <(cut -d' ' -f1 "$tmp/bare.res") |
    awk '{ printf "%.1f\n", $1 - $2 }' | median)
boot_ok=$(awk -v d="$boot_ms" 'BEGIN { print (d <= 50 ? "met" : "NOT met") }')
[[ $boot_ok == met ]] || missed+=("boot cost")
echo "  boot in the shell adds ${boot_ms} ms over the page alone, median of the runs' differences (target <= 50 ms): $boot_ok"
echo

# percentile <p>: the nearest-rank percentile of the numbers on stdin.
percentile() { sort -g | awk -v p="$1" '{ v[NR] = $1 } END { i = int(p / 100 * NR); if (i < p / 100 * NR) i++; print v[i < 1 ? 1 : i] }'; }
signed_paint=$(col 1 "$tmp/signed-in.res")
signed_drawn=$(col 2 "$tmp/signed-in.res")
r_drawn=$(ratio "$signed_drawn" "$bare_ms")
v_drawn=$(verdict "$r_drawn" 1.40)
[[ $v_drawn == met ]] || missed+=("signed-in dashboard ratio")
echo "Signed in, $rows transactions (medians over $runs runs)"
printf '  %-38s %8.1f ms\n' "start (exec -> first paint)" "$signed_paint"
printf '  %-38s %8.1f ms\n' "exec -> every dashboard card drawn" "$signed_drawn"
echo "  dashboard drawn / bare first paint: $r_drawn  (target <= 1.40): $v_drawn"
for page in ledger recurring; do
    times=$(awk -v p="$page" '$2 == p { print $3 }' "$tmp/opened.res")
    p50=$(percentile 50 <<<"$times")
    p90=$(percentile 90 <<<"$times")
    # Each run's first open of the page also loads its code.
    first=$(awk -v p="$page" '$2 == p && !($1 in seen) { seen[$1] = 1; print $3 }' "$tmp/opened.res" | median)
    ok=$(awk -v v="$p50" 'BEGIN { print (v <= 150 ? "met" : "NOT met") }')
    [[ $ok == met ]] || missed+=("$page opened")
    printf '  %-9s opened, click -> drawn: p50 %6.1f ms (target <= 150 ms): %s; p90 %.1f ms, first open of a run %.1f ms (median); %d clicks\n' \
        "$page" "$p50" "$ok" "$p90" "$first" "$(wc -l <<<"$times")"
done
echo "  The page's requests done when the dashboard was drawn, run 1 (the page's clock; drawn at $requests_drawn ms):"
printf '    %9s %9s %9s  %s\n' "start ms" "end ms" "took ms" "request"
sort -g <<<"$requests_seen" | awk -v origin="$BENCH_API_ORIGIN" 'NF == 3 {
    path = index($3, origin) == 1 ? substr($3, length(origin) + 1) : $3
    printf "    %9.1f %9.1f %9.1f  %s\n", $1, $2, $2 - $1, path
}'
echo
node "$here/startup_js.mjs" "$web_dist" || missed+=("start-up JavaScript size")
echo

exe_size=$(stat -c %s "$tmp/fenmor")
blob_size=$(stat -c %s "$tmp/fenmor_assets.bin")
echo "Executable size"
printf '  %-34s %9d bytes (%s KiB)\n' "fenmor" "$exe_size" "$(awk -v b="$exe_size" 'BEGIN { printf "%.1f", b / 1024 }')"
printf '  %-34s %9d bytes (%s KiB)\n' "fenmor without the asset table" "$((exe_size - blob_size))" \
    "$(awk -v b="$((exe_size - blob_size))" 'BEGIN { printf "%.1f", b / 1024 }')"
printf '  %-34s %9d bytes (%s KiB)\n' "asset table (fenmor_assets.bin)" "$blob_size" \
    "$(awk -v b="$blob_size" 'BEGIN { printf "%.1f", b / 1024 }')"

if ((${#missed[@]})); then
    echo
    printf -v list '%s, ' "${missed[@]}"
    echo "Targets missed: ${list%, }"
    exit 1
fi
