#!/usr/bin/env bash
# Installs, builds, makes a fresh demo program directory in build/demo with a
# week store for the current week, publishes this week and the next as a
# listings server on http://127.0.0.1:8080/ (the program's default listings
# address), and starts skarvel in the demo directory. The server stops when
# skarvel closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

demo=build/demo
www=build/demo-www
rm -rf "$demo" "$www"
mkdir -p "$demo"
cp -a build/program/. "$demo/"
build/tools/skarvel-demo-store "$demo" --xmltv build/demo-listings.xml
build/tools/skarvel-publish build/demo-listings.xml "$www"

python3 -m http.server 8080 --bind 127.0.0.1 --directory "$www" >build/demo-server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 0.5
kill -0 $server 2>/dev/null || echo "note: port 8080 is busy; the demo's listings server did not start" >&2

cd "$demo"
./skarvel
