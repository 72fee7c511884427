#!/usr/bin/env bash
# Usage: build_template.sh OUTPUT.QVB script.sql...
# Builds into a temporary file first so that a failed script never leaves a half-made template.
set -euo pipefail
out=$1; shift
tmp="${out}.building"
rm -f "$tmp"
all=$(mktemp)
trap 'rm -f "$all" "$tmp"' EXIT
ISQL=${ISQL:-isql-fb}
GFIX=${GFIX:-gfix}
# On failure show the end of the echoed log: the failing statement and the server's message.
run_isql() {
  if ! "$ISQL" -q -b -e -m "$@" > "$all.log" 2>&1 || grep -q -E "^Statement failed|SQLSTATE" "$all.log"; then
    tail -n 40 "$all.log" >&2; rm -f "$all.log"; exit 1
  fi
  rm -f "$all.log"
}
echo "CREATE DATABASE '$tmp' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UNICODE_FSS;" > "$all"
run_isql -i "$all"
# Every DDL statement commits: without forced writes while building, the build takes seconds instead of
# a disk flush per statement. The finished template gets them back, as every folder copied from it needs.
"$GFIX" -write async -user SYSDBA "$tmp"
{
  echo "SET SQL DIALECT 3;"
  echo "SET NAMES UTF8;"
  for f in "$@"; do cat "$f"; echo; done
  echo "COMMIT;"
} > "$all"
run_isql -user SYSDBA "$tmp" -i "$all"
"$GFIX" -write sync -user SYSDBA "$tmp"
mv "$tmp" "$out"
