#!/usr/bin/env bash
# Installs, builds, makes a fresh demo program directory in build/demo with a
# week store for the current week, and starts skarvel there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -a build/program/. "$demo/"
build/tools/skarvel-demo-store "$demo"

cd "$demo"
exec ./skarvel
