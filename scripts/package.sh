#!/usr/bin/env bash
# Builds the Debian packages zep, libzeplink1 and libzeplink-dev from this checkout
# (the files git knows, as they are in the working tree: no earlier build gets in),
# checks them with lintian and runs the package test (scripts/package-test.sh).
# The packages land in build-deb/ (or $PACKAGE_DIR); install them with
#   sudo apt install ./build-deb/*.deb
#   scripts/package.sh [--no-test]
set -euo pipefail
cd "$(dirname "$0")/.."
run_test=1
case "${1:-}" in
  --no-test) run_test=0 ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--no-test]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

out=${PACKAGE_DIR:-build-deb}
version=$(dpkg-parsechangelog -S Version)
src=$out/zep-$version
rm -rf "$out"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do
    if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
  done |
  tar --null -T - -cf - | tar -xf - -C "$src"

# debhelper points HOME into the tree: the compiler cache stays where it was.
if command -v ccache >/dev/null; then
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  export CCACHE_DIR
fi
export DEB_BUILD_OPTIONS="parallel=$(nproc) noautodbgsym ${DEB_BUILD_OPTIONS:-}"
(cd "$src" && dpkg-buildpackage -b -us -uc)

# No error may stay; warnings and notes are shown.
lintian --display-info --fail-on error "$out"/*.deb

if [ "$run_test" -eq 1 ]; then
  bash scripts/package-test.sh "$out" "$src/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/bin/demohost"
fi
echo "Paquets : $(ls "$out"/*.deb | tr '\n' ' ')"
