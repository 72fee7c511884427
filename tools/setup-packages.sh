#!/usr/bin/env bash
# Installs the Debian 12 packages VORNA builds and runs with (as root, or through sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev libqt6sql6-ibase qt6-declarative-dev qt6-serialport-dev qt6-image-formats-plugins
  qt6-translations-l10n libqscintilla2-qt6-l10n
  libqscintilla2-qt6-dev libzip-dev libssl-dev libdeflate-dev zip
  firebird3.0-server-core firebird3.0-utils libfbclient2
  xvfb poppler-utils fonts-dejavu-core fonts-liberation socat
  libx11-dev libxtst-dev libxdamage-dev
)
if [ "${1:-}" = "--server" ]; then
  packages+=(firebird3.0-server)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -q
# The server package asks for a password; the tests set their own, so take the default.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
