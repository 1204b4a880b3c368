#!/usr/bin/env bash
# Runs textout_w5.py in the plexo program: a fresh folder T with the script, bench_common.py
# and sans16.fnt, the program started from T/run (its working folder becomes T), under a
# private X server when there is no display.
# Usage: run_textout.sh <plexo> <fonts dir> [budget=<seconds>]
set -euo pipefail
plexo=$(readlink -f "$1")
fonts=$(readlink -f "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d /tmp/plexo-bench-text-XXXXXX)
trap 'rm -rf "$top"' EXIT
cp "$here/textout_w5.py" "$here/../peers/bench_common.py" "$fonts/sans16.fnt" "$top/"
mkdir "$top/run"
cd "$top/run"
if [ -n "${DISPLAY:-}" ]; then
  "$plexo" textout_w5.py "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$plexo" textout_w5.py "$@"
fi
