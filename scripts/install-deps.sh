#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it only
# calls apt-get when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins libqt6svg6 qt6-translations-l10n
  libxkbcommon-dev libgl-dev
  zlib1g-dev libminizip-dev libsodium-dev libsqlite3-dev sqlite3 libgif-dev
  libssl-dev openssl ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libreoffice-writer libreoffice-calc libreoffice-dev fonts-liberation2
  xvfb xauth xdotool x11-utils xdg-utils xdg-user-dirs
  shared-mime-info desktop-file-utils libglib2.0-bin libfile-mimeinfo-perl
  python3-pyftpdlib
  debhelper devscripts lintian dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "install-deps: all packages present"
fi
