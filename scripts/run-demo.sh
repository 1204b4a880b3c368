#!/usr/bin/env bash
# Runs the demo with the program of build folder $1 (default build): demo/main.py when it
# exists, otherwise examples/methods.py, which opens nothing and lists the module's methods.
# The program resolves names against the parent of the folder it starts in, so it starts
# in a folder one level below the script's. PY=3 runs the same script under plexo3
# (Python 3) instead of plexo (Python 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "${PY:-2}" in
  2) plexo="$build/plexo" ;;
  3) plexo="$build/plexo3" ;;
  *) echo "run-demo: PY must be 2 or 3, not '$PY'" >&2; exit 1 ;;
esac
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
