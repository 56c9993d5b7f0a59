#!/usr/bin/env bash
# Real Windows executable images that no one here made, for the resource model's tests and
# benchmark: the installer stubs of Debian's nsis-common package and the test image that
# linux-perf ships. Only the package files are fetched and unpacked; nothing is installed.
#   devtools-data.sh REPO_TOP
set -euo pipefail
top=${1:?usage: devtools-data.sh REPO_TOP}
dest=$top/data/devtools
if [ -f "$dest/.complete" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fetch() {
  if ! apt-get download "$1" >/dev/null 2>&1; then
    apt-get update -qq >/dev/null 2>&1 || true
    apt-get download "$1" >/dev/null 2>&1 || return 1
  fi
}
ok=1
mkdir -p "$dest/nsis" "$dest/perf"
if fetch nsis-common; then
  dpkg-deb -x nsis-common_*.deb nsis
  find nsis -type f \( -path '*Stubs*' -o -iname '*.exe' -o -iname '*.dll' \) -exec cp {} "$dest/nsis/" \;
else
  echo "setup: could not download nsis-common; tests that read its stubs will skip" >&2
  ok=0
fi
if fetch linux-perf; then
  dpkg-deb -x linux-perf_*.deb perf
  find perf -type f -name 'pe-file.exe' -exec cp {} "$dest/perf/" \;
else
  echo "setup: could not download linux-perf; tests that read its PE test image will skip" >&2
  ok=0
fi
if [ "$ok" = 1 ]; then
  touch "$dest/.complete"
  echo "setup: real executable images in $dest"
fi
