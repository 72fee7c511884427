#!/usr/bin/env bash
# Installs what is needed, builds VORNA and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-packages.sh" --server
bash "$root/tools/build.sh"
bash "$root/tools/start-firebird-server.sh" || true
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest -j"$(nproc)" --output-on-failure
