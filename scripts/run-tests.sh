#!/usr/bin/env bash
# Runs every test of the build folder $1 under a private X server (window tests need one).
set -euo pipefail
build=${1:-build}
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ctest --output-on-failure -j "$(nproc)" --timeout 300
