#!/usr/bin/env bash
# Installs what building, running and testing Skarvel needs on Debian 12, then
# configures and builds into build/. Safe to run again: only missing packages
# are installed and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/packages.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build
