#!/usr/bin/env bash
# Builds the Debian package build/skarvel_<version>_<arch>.deb and checks it
# as Debian and freedesktop.org would: lintian (no errors), the menu entries
# with desktop-file-validate, the AppStream data with appstreamcli. Builds
# only the programs and what the install rules take, never the tests.
# Install the result with: sudo apt-get install ./build/skarvel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) and file find the library dependencies; the rest check.
bash tools/packages.sh dpkg-dev file lintian desktop-file-utils appstream

# The same configuration as tools/setup.sh, so both share build/.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build skarvel dromlet skarvel_web dromlet_sound begin_wav skarvel_install_files

rm -f build/skarvel_*.deb
(cd build && cpack -G DEB)
deb=$(ls build/skarvel_*.deb)

lintian --fail-on error "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
echo "Package: $deb"
