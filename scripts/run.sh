#!/usr/bin/env bash
# Starts the local finance service with its demo data, then opens the desktop
# window; the service stops when the window closes. On a machine without a
# display the client is served to a browser on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."

free_port() {
  node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

service_pid=
stop_service() {
  if [[ -n $service_pid ]] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid"
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT

start_service() {  # start_service [extra allowed origin]
  # The service listens where the client was built to find it (VITE_API_ORIGIN in web/.env).
  PORT=$(sed -nE 's|^VITE_API_ORIGIN=http://127\.0\.0\.1:([0-9]+)/?$|\1|p' web/.env)
  export PORT=${PORT:-8787}
  if [[ -n ${1:-} ]]; then export FENMOR_ALLOWED_ORIGINS=$1; fi
  npm --prefix service start &
  service_pid=$!
  for _ in $(seq 1 100); do
    if curl -fsS "http://127.0.0.1:${PORT}/api/health" >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "The local finance service did not start (is port ${PORT} taken?)." >&2
      exit 1
    fi
    sleep 0.2
  done
  echo "The local finance service did not answer on port ${PORT}." >&2
  exit 1
}

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): serving the client to a browser instead."
  port=$(free_port)
  start_service "http://127.0.0.1:${port}"
  echo "Open http://127.0.0.1:${port}/ in a browser. Ctrl+C stops it."
  npm --prefix web exec -- vite preview --host 127.0.0.1 --port "$port" --strictPort
  exit 0
fi

start_service
desktop/build/fenmor "$@"
