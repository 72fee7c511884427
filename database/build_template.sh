#!/usr/bin/env bash
# Usage: build_template.sh OUTPUT.QVB script.sql...
# Builds into a temporary file first so that a failed script never leaves a half-made template.
set -euo pipefail
out=$1; shift
tmp="${out}.building"
rm -f "$tmp"
all=$(mktemp)
trap 'rm -f "$all" "$tmp"' EXIT
{
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$tmp' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UNICODE_FSS;"
  for f in "$@"; do cat "$f"; echo; done
  echo "COMMIT;"
} > "$all"
ISQL=${ISQL:-isql-fb}
if ! "$ISQL" -q -b -e -m -i "$all" > "$all.log" 2>&1; then
  cat "$all.log" >&2; rm -f "$all.log"; exit 1
fi
if grep -q -E "^Statement failed|SQLSTATE" "$all.log"; then
  cat "$all.log" >&2; rm -f "$all.log"; exit 1
fi
rm -f "$all.log"
mv "$tmp" "$out"
