#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Skarvel
# need; only missing ones. One list for tools/setup.sh and tools/demo.sh, since
# both configure the same build/ (its configuration finds the test libraries too).
# Packages given as arguments are installed as well (tools/package.sh's checkers).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6 qtkeychain-qt6-dev libgl-dev qt6-webengine-dev libqt6webenginecore6-bin libbenchmark-dev fonts-dejavu-core libzip-dev libminizip-dev libxml2-utils qt6-translations-l10n
  nginx tinyproxy-bin xvfb xauth trayer pulseaudio pulseaudio-utils
  dbus dbus-x11 gnome-keyring libsecret-1-0 tzdata imagemagick xdotool python3 curl openssl ca-certificates faketime
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi
