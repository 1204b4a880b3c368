#!/usr/bin/env bash
# Removes what the last `make install` put in place: the files listed in $1 (written by
# make install, DESTDIR included), then the folders of Plexo's own that are left empty
# (share/plexo, share/doc/plexo). Shared folders such as bin/ stay, even when empty.
set -euo pipefail
list=$1
[ -f "$list" ] || { echo "uninstall: $list is missing: nothing was installed from this build folder" >&2; exit 1; }
tops=()
while IFS= read -r f || [ -n "$f" ]; do
  [ -n "$f" ] || continue
  if [ -e "$f" ] || [ -L "$f" ]; then rm -f -- "$f" && echo "removed $f"; fi
  case "$f" in
    */share/doc/plexo/*) tops+=("${f%/share/doc/plexo/*}/share/doc/plexo") ;;
    */share/plexo/*) tops+=("${f%/share/plexo/*}/share/plexo") ;;
  esac
done < "$list"
# Plexo's own folders, share/plexo and share/doc/plexo, emptied from the inside out.
if [ ${#tops[@]} -gt 0 ]; then
  printf '%s\n' "${tops[@]}" | sort -u | while IFS= read -r d; do
    [ -d "$d" ] && find "$d" -depth -type d -empty -delete
  done
fi
rm -f -- "$list"
