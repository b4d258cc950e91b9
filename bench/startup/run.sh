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
# Environment: RUNS (measured runs per program, default 11), WARMUP (unreported
# runs per program first, default 1), SETTLE (seconds between first paint and
# the memory sample, default 1.5), SCREENSHOTS (a directory: keeps, for the
# first measured run of each program, the screen right after first paint was
# reported, <program>-first-paint.png, and when memory was sampled,
# <program>-settled.png).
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

screen=1280x800x24

if [[ ${1:-} != --measure ]]; then
    # ---- Outer part: build, temp dir, display; the measuring runs in a bus session.
    runs=${RUNS:-11}
    warmup=${WARMUP:-1}
    settle=${SETTLE:-1.5}
    [[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive integer" >&2; exit 2; }
    [[ $warmup =~ ^[0-9]+$ ]] || { echo "WARMUP must be a whole number" >&2; exit 2; }
    [[ $settle =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "SETTLE must be a number of seconds" >&2; exit 2; }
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
echo $$ >"$tmp/measure.pid"

keyring_pid=
watch_pid=
prog_pid=
stop_all() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $prog_pid ]]; then kill -TERM "$prog_pid" 2>/dev/null || true; fi
    if [[ -n $watch_pid ]]; then wait "$watch_pid" 2>/dev/null || true; fi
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
    local out=$tmp/watch.out line
    result=
    : >"$out"
    "$bench_build/paint_watch" -p "$bench_build/paint_probe.so" -T 30000 -- "$@" \
        >"$out" 2>>"$tmp/$label.log" &
    watch_pid=$!
    until grep -qE '^(painted|failed)' "$out"; do
        kill -0 "$watch_pid" 2>/dev/null || break
        sleep 0.01
    done
    prog_pid=$(sed -n 's/^started pid=//p' "$out")
    line=$(grep -E '^(painted|failed)' "$out" || true)
    if [[ $line != painted* ]]; then
        wait "$watch_pid" || true
        watch_pid=
        prog_pid=
        echo "$label: ${line:-paint_watch ended without a result}" >&2
        tail -n 20 "$tmp/$label.log" >&2 || true
        return 1
    fi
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

    kill -TERM "$prog_pid"
    wait "$watch_pid" || true
    watch_pid=
    prog_pid=
    # WebKit's processes end once the program is gone; the next run starts clean.
    local left
    for _ in $(seq 500); do
        left=
        for p in $children; do if alive "$p"; then left+=" $p"; fi; done
        [[ -z $left ]] && break
        sleep 0.01
    done
    for p in $left; do kill -KILL "$p" 2>/dev/null || true; done
    result="$ms $main $all $count $page_ms"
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
echo "  $runs measured runs per program, alternating, after $warmup unreported warm-up run(s) each"
echo "  load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
echo

for ((i = 1; i <= warmup; i++)); do
    measure shell "${shell_cmd[@]}"
    measure bare "${bare_cmd[@]}"
done

printf '%-4s %-7s %15s %13s %29s %13s\n' run program "first paint ms" "RSS main MiB" "RSS incl. WebKit MiB (procs)" "page's own ms"
: >"$tmp/shell.res"
: >"$tmp/bare.res"
for ((i = 1; i <= runs; i++)); do
    # Alternate which program goes first so neither always runs on the other's heels.
    if ((i % 2)); then order=(shell bare); else order=(bare shell); fi
    for label in "${order[@]}"; do
        shot=()
        if ((i == 1)); then shot=(-s); fi
        if [[ $label == shell ]]; then
            measure "${shot[@]}" shell "${shell_cmd[@]}"
        else
            measure "${shot[@]}" bare "${bare_cmd[@]}"
        fi
        echo "$result" >>"$tmp/$label.res"
        read -r ms main all count page_ms <<<"$result"
        printf '%-4s %-7s %15s %13s %25s (%s) %13s\n' "$i" "$label" "$ms" "$(mib "$main")" "$(mib "$all")" "$count" "$page_ms"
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
