#!/usr/bin/env bash
# Builds only what the demo runs and starts skarvel in its own program
# directory, build/demo, against a listings server on http://127.0.0.1:8080/
# (the program's default listings address) that offers this week and the
# next, with dromlet beside it in the tray under the demo's settings (so the
# lead time set in the demo is the one that rings). Both stop when skarvel closes.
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
# The programs are refreshed file by file: unchanged files are skipped and a
# changed one is written beside and renamed over the old, as installers do, so
# a dromlet still running from the demo never makes the copy fail.
mkdir -p "$demo"
(cd build/program && find . -type d) | while IFS= read -r d; do mkdir -p "$demo/$d"; done
(cd build/program && find . -type f) | while IFS= read -r f; do
  cmp -s "build/program/$f" "$demo/$f" && continue
  cp -p "build/program/$f" "$demo/$f.new"
  mv -f "$demo/$f.new" "$demo/$f"
done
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
alarm=
trap 'kill $server $alarm 2>/dev/null || true' EXIT
sleep 0.5
kill -0 $server 2>/dev/null || echo "note: port 8080 is busy; the demo's listings server did not start" >&2

cd "$demo"
export XDG_CONFIG_HOME="$PWD/.config"
# One dromlet per user: when another one runs already, this one ends at once.
./dromlet --minimized &
alarm=$!
./skarvel
