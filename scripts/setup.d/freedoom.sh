#!/usr/bin/env bash
# Freedoom's level files (BSD-licensed, lump-directory format) for the 3D engine's import tests
# and benchmark. Only the package file is fetched and unpacked; no game engine is installed.
#   freedoom.sh REPO_TOP
set -euo pipefail
top=${1:?usage: freedoom.sh REPO_TOP}
dest=$top/data/freedoom
if [ -f "$dest/freedoom1.wad" ] && [ -f "$dest/freedoom2.wad" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get download freedoom >/dev/null 2>&1; then
  apt-get update -qq >/dev/null 2>&1 || true
  if ! apt-get download freedoom >/dev/null 2>&1; then
    echo "setup: could not download the freedoom package; engine tests that need it will skip" >&2
    exit 0
  fi
fi
dpkg-deb -x freedoom_*.deb unpacked
mkdir -p "$dest"
cp unpacked/usr/share/games/doom/freedoom1.wad unpacked/usr/share/games/doom/freedoom2.wad "$dest/"
cp unpacked/usr/share/doc/freedoom/copyright "$dest/COPYRIGHT" 2>/dev/null || true
echo "setup: freedoom levels in $dest"
