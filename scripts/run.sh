#!/usr/bin/env bash
# Opens the desktop window; on a machine without a display, serves the client
# to a browser on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): serving the client to a browser instead."
  port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  echo "Open http://127.0.0.1:${port}/ in a browser. Ctrl+C stops it."
  exec npm --prefix web exec -- vite preview --host 127.0.0.1 --port "$port" --strictPort --outDir dist-desktop
fi

exec desktop/build/fenmor "$@"
