#!/usr/bin/env bash
# Installs the Debian packages Plexo needs to build, test and run.
# Idempotent and quiet when everything is present; uses sudo when not root.
# CPython 2.7's shared library is not in Debian 12: when the configured sources do not
# offer it, the previous release's suite is added on the mirror the machine already uses,
# pinned at priority 100 so that nothing else is taken from it.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  libsdl2-dev libsdl2-mixer-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils x11-apps valgrind
  vorbis-tools lintian man-db file
  libpython2.7
  python3-dev python3-venv
)
# Extra packages for the benchmark peers, the sanitizer and fuzzing builds.
if [ "${PLEXO_EXTRA:-}" = bench ]; then
  packages+=(python3-pygame liballegro4-dev libsdl2-ttf-dev libbenchmark-dev)
fi
if [ "${PLEXO_EXTRA:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

fail() { echo "install-deps: $*" >&2; exit 1; }

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || fail "not root and sudo is missing; install: ${packages[*]}"
  sudo_cmd=(sudo)
fi
as_root() { "${sudo_cmd[@]}" "$@"; }

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_quiet() { as_root apt-get -qq -o=Dpkg::Use-Pty=0 "$@" >/tmp/plexo-apt.log 2>&1 || { cat /tmp/plexo-apt.log >&2; fail "apt-get $* failed"; }; }

apt_quiet update

if ! apt-cache show libpython2.7 >/dev/null 2>&1 || [ -z "$(apt-cache policy libpython2.7 | sed -n 's/^ *Candidate: //p' | grep -v none)" ]; then
  # Find the mirror of the main Debian suite among the configured sources.
  uri=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    case "$f" in *plexo-bullseye*) continue ;; esac
    u=$(sed -n 's/^URIs:[[:space:]]*//p' "$f" | tr ' ' '\n' | grep -v -- '-security' | head -n1)
    [ -n "$u" ] || u=$(awk '$1=="deb" && $0 !~ /security/ { for (i=2;i<=NF;i++) if ($i ~ /^(https?|file|ftp):/) { print $i; exit } }' "$f")
    if [ -n "$u" ]; then uri=$u; break; fi
  done
  [ -n "$uri" ] || fail "no Debian mirror found in the apt sources; cannot add the suite that carries libpython2.7"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  as_root tee /etc/apt/sources.list.d/plexo-bullseye.sources >/dev/null <<SRC
Types: deb
URIs: $uri
Suites: bullseye
Components: main
Signed-By: $keyring
SRC
  as_root tee /etc/apt/preferences.d/plexo-bullseye >/dev/null <<PIN
Package: *
Pin: release n=bullseye
Pin-Priority: 100
PIN
  apt_quiet update
fi

apt_quiet install -y --no-install-recommends "${missing[@]}"
echo "install-deps: done"
