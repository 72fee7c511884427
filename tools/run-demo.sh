#!/usr/bin/env bash
# Installs what is needed, builds VORNA, makes a demo company folder in the user's data
# folder (once) and starts the program on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-packages.sh"
# The program and the files beside it only: tests and benchmarks are built by run-tests.sh.
bash "$root/tools/build.sh" vorna
data="${XDG_DATA_HOME:-$HOME/.local/share}/VORNA/Demo"
db="$data/DEMO.QVB"
if [ ! -f "$db" ]; then
  mkdir -p "$data"
  cp "$root/build/bin/QVK.QVB" "$db.new"
  # isql talks about its transactions on the way out; only a failure is worth reading.
  log=$(mktemp)
  if ! isql-fb -q -b -user SYSDBA -i "$root/database/demo/demo_data.sql" "$db.new" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log" "$db.new"
    echo "Le dossier de démonstration n'a pas pu être créé." >&2
    exit 1
  fi
  rm -f "$log"
  mv "$db.new" "$db"
  echo "Dossier de démonstration créé : $db"
fi
exec "$root/build/bin/vorna" "$db"
