#!/usr/bin/env bash
# Runs the demo with the program of build folder $1 (default build): demo/main.py when it
# exists, otherwise examples/methods.py, which opens nothing and lists the module's methods.
# The program resolves names against the parent of the folder it starts in, so it starts
# in a folder one level below the script's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
plexo="$build/plexo"
[ -x "$plexo" ] || { echo "run-demo: $plexo is missing; run 'make build' first" >&2; exit 1; }

# The built demo (assets generated at build time) wins over the source folder.
demo=""
for d in "$build/demo" "$root/demo"; do
  if [ -f "$d/main.py" ]; then demo=$d; break; fi
done

if [ -n "$demo" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-demo: no display available (set DISPLAY, or run under xvfb-run)" >&2
    exit 1
  fi
  mkdir -p "$demo/run"
  cd "$demo/run"
  exec "$plexo"
fi

cd "$root/scripts"
exec "$plexo" examples/methods.py
