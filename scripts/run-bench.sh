#!/usr/bin/env bash
# Runs the benchmarks of the release build folder $1 against the peer programs and prints
# the table; results go to out/bench/ (results.csv, results.json, frames/). The peers'
# packages come from install-deps.sh with PLEXO_EXTRA=bench (`make bench` does that first).
# The private X server's screen holds the largest window the bench opens (a 1920 x 1080
# frame presented at 1.5 x). Extra arguments go to the harness, e.g. --only W3,W5 or --callgrind plexo.W4.
set -euo pipefail
build=${1:-build-release}
shift || true
cd "$(dirname "$0")/.."

# The pygame peers and the font maker need the Python 3 that python3-pygame belongs to.
py=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pygame' >/dev/null 2>&1; then
    py=$(command -v "$candidate")
    break
  fi
done
[ -n "$py" ] || { echo "run-bench: no Python 3 with pygame; install python3-pygame" >&2; exit 1; }

exec xvfb-run -a -s "-screen 0 3072x1728x24 -nolisten tcp" \
  "$py" bench/harness/run.py --build "$build" --out out/bench "$@"
