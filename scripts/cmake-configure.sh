#!/usr/bin/env bash
# Configures a CMake build folder of the shell: cmake-configure.sh <build folder> [cmake options…]
# A cache written for another checkout (the folder was copied or the checkout moved) names the
# old source and build folders, and CMake stops on it; such a cache is dropped and the folder
# configured afresh.
set -euo pipefail
build=$1
shift
cache=$build/CMakeCache.txt
if [[ -f $cache ]]; then
  made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  here=$(cd "$build" && pwd -P)
  there=$(cd desktop && pwd -P)
  if [[ $(realpath -m "$made_in") != "$here" || $(realpath -m "$source_dir") != "$there" ]]; then
    echo "$build was configured in ${made_in:-another folder}: configuring it again here" >&2
    rm -rf "$cache" "$build/CMakeFiles"
  fi
fi
cmake -S desktop -B "$build" "$@" >/dev/null
