#!/usr/bin/env bash
# Installs what is needed, builds VORNA, makes a demo company folder in the user's data
# folder (once) and starts the program on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-packages.sh"
bash "$root/tools/build.sh"
data="${XDG_DATA_HOME:-$HOME/.local/share}/VORNA/Demo"
db="$data/DEMO.QVB"
if [ ! -f "$db" ]; then
  mkdir -p "$data"
  cp "$root/build/bin/QVK.QVB" "$db.new"
  isql-fb -q -b -user SYSDBA -i "$root/database/demo/demo_data.sql" "$db.new" >/dev/null
  mv "$db.new" "$db"
  echo "Dossier de démonstration créé : $db"
fi
exec "$root/build/bin/vorna" "$db"
