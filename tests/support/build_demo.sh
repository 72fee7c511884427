#!/usr/bin/env bash
# Usage: build_demo.sh TEMPLATE.QVB demo_data.sql OUTPUT.QVB
# The demo folder the operator tests start on: the template with the demo company's rows.
# Writes are not forced to disk: the tests' copies are thrown away.
set -euo pipefail
template=$1; script=$2; out=$3
tmp="${out}.building"
log=$(mktemp)
trap 'rm -f "$log" "$tmp"' EXIT
cp "$template" "$tmp"
if ! isql-fb -q -b -m -user SYSDBA -i "$script" "$tmp" >"$log" 2>&1 || grep -q -E "^Statement failed|SQLSTATE" "$log"; then
  tail -n 40 "$log" >&2
  exit 1
fi
gfix -write async -user SYSDBA "$tmp"
mv "$tmp" "$out"
