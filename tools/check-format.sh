#!/usr/bin/env bash
# Fails when a C++ source of the project drifts from the committed .clang-format, naming the
# files: run `bash tools/check-format.sh --fix` to format them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fmt=$(command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "clang-format is not installed (bash tools/setup-packages.sh installs it)" >&2
  exit 1
fi
mapfile -d '' files < <(find platform components core documents admin sales stock purchasing app tests bench \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$fmt" -i
  exit 0
fi
drift=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$fmt" --dry-run 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$drift" ]; then
  echo "These files drift from .clang-format (bash tools/check-format.sh --fix formats them):"
  echo "$drift"
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
