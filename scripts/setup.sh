#!/usr/bin/env bash
# Installs what building, running and testing need on Debian, skipping what is
# already there, then the npm packages of the web client and the local service.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev libcurl4-openssl-dev
  libbrotli-dev libsodium-dev nlohmann-json3-dev libgtest-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools notification-daemon libglib2.0-bin
  xdotool x11-utils icnsutils
  webkit2gtk-driver imagemagick minisign chromium curl
  nodejs npm
  g++-mingw-w64-x86-64-posix wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node and npm may come from outside Debian; what counts is that they run.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lockfile changed since the last install.
for dir in web service; do
  stamp=$dir/node_modules/.package-lock.json
  if [[ ! -f $stamp || $dir/package-lock.json -nt $stamp ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
done
