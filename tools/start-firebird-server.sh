#!/usr/bin/env bash
# Starts the Firebird server on 127.0.0.1 for the tests that open a folder as host:path.
# The server's database login is set to the program's default login setting.
set -euo pipefail
if ss -ltn 2>/dev/null | grep -q '127.0.0.1:3050'; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "start-firebird-server: needs root; the server-mode tests will be skipped" >&2
  exit 0
fi
if [ ! -x /usr/sbin/fbguard ]; then
  echo "start-firebird-server: firebird3.0-server is not installed; the server-mode tests will be skipped" >&2
  exit 0
fi
sec=/var/lib/firebird/3.0/system/security3.fdb
printf "ALTER USER SYSDBA PASSWORD 'quillbrix';\nCOMMIT;\n" | isql-fb -q -user SYSDBA "$sec" >/dev/null
mkdir -p /run/firebird3.0
# Runs as root so that it reaches the test folders the tests create in /tmp.
/usr/sbin/fbguard -daemon -forever
for _ in $(seq 1 50); do
  ss -ltn 2>/dev/null | grep -q '127.0.0.1:3050' && exit 0
  sleep 0.2
done
echo "start-firebird-server: the server did not start; the server-mode tests will be skipped" >&2
