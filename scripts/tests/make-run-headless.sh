#!/usr/bin/env bash
# `make run` on a machine without a display: the address it prints serves the app (its index and
# a client route), and the secrets file the terminal points to signs the demo account in.
# Runs with its own HOME and data folder on a free port, and stops what it started.
# Prints one "ok" or "not ok" line per check.
set -uo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

tmp=$(mktemp -d)
group=
drain=
cleanup() {
  # The run is its own process group: stop exactly that group.
  if [[ -n $group ]] && kill -0 -- "-$group" 2>/dev/null; then kill -TERM -- "-$group" 2>/dev/null; fi
  if [[ -n $drain ]]; then wait "$drain" 2>/dev/null; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
mkfifo "$tmp/out"
setsid env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" PORT="$port" \
  make --no-print-directory -C "$repo" run >"$tmp/out" 2>&1 </dev/null &
group=$!

# Read what the terminal shows until the start-up block has ended (it ends with how to stop).
exec 3<"$tmp/out"
address=
secrets=
while IFS= read -r -t 600 line <&3; do
  printf '%s\n' "$line" >>"$tmp/terminal"
  if [[ $line =~ ^\ +Open\ +(http://127\.0\.0\.1:[0-9]+)/ ]]; then address=${BASH_REMATCH[1]}; fi
  if [[ $line =~ ^\ +Secrets\ .*:\ (/.+)$ ]]; then secrets=${BASH_REMATCH[1]}; fi
  if [[ $line == *Ctrl+C* ]]; then break; fi
done
# Whatever comes later is kept too; this ends when every process of the run has closed the pipe.
cat <&3 >>"$tmp/terminal" &
drain=$!
exec 3<&-

check "the terminal prints the address to open, on the chosen port" [ "$address" = "http://127.0.0.1:$port" ]
if [[ -z $address ]]; then
  sed 's/^/# /' "$tmp/terminal" 2>/dev/null
  address=http://127.0.0.1:$port
fi

page() {  # page <path>: the app's index page answers at that address
  local body
  body=$(curl -fsS -H 'accept: text/html' "$address$1") && [[ $body == *'<div id="root">'* ]]
}
check "the printed address answers the app's index" page /
check "the printed address answers a client route" page /transactions

sign_in() {
  local password
  password=$(sed -nE 's/^Password of every demo account: (.+)$/\1/p' "$secrets") || return 1
  [[ -n $password ]] || return 1
  curl -fsS -o /dev/null -H 'content-type: application/json' \
    --data "$(DEMO_PASSWORD=$password node -e 'console.log(JSON.stringify({ email: "demo@fenmor.local", password: process.env.DEMO_PASSWORD }))')" \
    "$address/api/auth/sign-in/email"
}
check "the secrets file the terminal points to is private" [ "$(stat -c %a "$secrets" 2>/dev/null)" = 600 ]
check "its password signs the demo account in" sign_in

# Stop the run: the whole group, then wait for the last of it to let go of the terminal.
kill -TERM -- "-$group" 2>/dev/null
wait "$drain" 2>/dev/null
drain=
check "the run stops on a signal, the service with it" bash -c "! kill -0 -- -$group 2>/dev/null"
group=

exit $((failures > 0))
