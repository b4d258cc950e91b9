#!/usr/bin/env bash
# Starts the local finance service with its demo data, then opens the desktop window; the service
# stops when the window closes. On a machine without a display the service serves the client's
# browser build from its own address instead, until Ctrl+C.
#
# PORT (default 8787) moves the service; `make run` builds the desktop client for the same port.
set -euo pipefail
cd "$(dirname "$0")/.."

export PORT=${PORT:-8787}
url="http://127.0.0.1:${PORT}"

# The service runs under node directly (not through npm), so its process is the one signals reach.
service=(node --import tsx src/server.ts)

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): serving Fenmor to a browser at ${url}/ instead."
  export FENMOR_WEB_ROOT=$PWD/web/dist-web
  # Links in e-mails (verification, password reset) lead to the same address.
  export FENMOR_CLIENT_ORIGIN=${FENMOR_CLIENT_ORIGIN:-$url}
  cd service
  exec "${service[@]}"
fi

service_pid=
stop_service() {
  if [[ -n $service_pid ]] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid"
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT

(cd service && exec "${service[@]}") &
service_pid=$!
for _ in $(seq 1 600); do
  if curl -fsS "${url}/api/health" >/dev/null 2>&1; then break; fi
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "The local finance service did not start (is port ${PORT} taken? PORT=… make run moves it)." >&2
    exit 1
  fi
  sleep 0.2
done
if ! curl -fsS "${url}/api/health" >/dev/null 2>&1; then
  echo "The local finance service did not answer on port ${PORT}." >&2
  exit 1
fi

desktop/build/fenmor "$@"
