#!/usr/bin/env bash
# Builds only what the demo runs and starts skarvel in its own program
# directory, build/demo, against a listings server on http://127.0.0.1:8080/
# (the program's default listings address) that offers this week and the
# next. The server stops when skarvel closes.
#
# The demo keeps its settings inside its directory (build/demo/.config), never
# in the user's, and running this again keeps everything done in the demo:
# received weeks, selections, corrections and settings. Only the programs are
# refreshed. To start the demo over, delete build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/packages.sh

# The same configuration as tools/setup.sh, so both share build/.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build skarvel dromlet skarvel-demo-store skarvel-publish

demo=build/demo
config=$demo/.config
www=build/demo-www
mkdir -p "$demo"
cp -a build/program/. "$demo/"
# A fresh store gets fresh settings; settings of their own are made once and
# record the store's last week. The store maker leaves every existing file alone.
[ -e "$demo/dats.dat" ] || rm -rf "$config"
if [ ! -d "$config" ]; then
  mkdir -p "$config"
  XDG_CONFIG_HOME="$PWD/$config" build/tools/skarvel-demo-store "$demo" --record-week
fi

# The listings server's directory is made afresh for the current week.
rm -rf "$www"
build/tools/skarvel-demo-store --xmltv build/demo-listings.xml
build/tools/skarvel-publish build/demo-listings.xml "$www"

python3 -m http.server 8080 --bind 127.0.0.1 --directory "$www" >build/demo-server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 0.5
kill -0 $server 2>/dev/null || echo "note: port 8080 is busy; the demo's listings server did not start" >&2

cd "$demo"
XDG_CONFIG_HOME="$PWD/.config" ./skarvel
