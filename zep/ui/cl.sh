#!/bin/sh
# Desktop launcher to a zep profile.
# cl.sh <profile> <launcher name> <comment> <working folder> [A]
set -eu
profile=$1
name=$2
comment=$3
folder=$4
desktop=$(xdg-user-dir DESKTOP 2>/dev/null || true)
[ -n "$desktop" ] || desktop="$HOME/Desktop"
mkdir -p "$desktop"
here=$(dirname "$(readlink -f "$0")")
quote() { printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')"; }
target="$desktop/$name"
{
  printf '[Desktop Entry]\nType=Application\n'
  printf 'Name=%s\n' "${name%.desktop}"
  printf 'Comment=%s\n' "$comment"
  printf 'Exec=%s %s\n' "$(quote "$here/zep")" "$(quote "$profile")"
  printf 'Path=%s\nTerminal=false\n' "$folder"
} > "$target"
chmod +x "$target"
