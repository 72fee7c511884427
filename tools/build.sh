#!/usr/bin/env bash
# Configures (once) and builds VORNA into build/; the program and its files land in build/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# VORNA_WERROR=ON (set by .ci/run) turns compiler warnings into errors.
if [ -n "${VORNA_WERROR:-}" ]; then
  cmake "$build" -DVORNA_WERROR="$VORNA_WERROR" >/dev/null
fi
ninja -C "$build" "$@"
