#!/usr/bin/env bash
# The built packages as a user meets them: extracted into a private root with the
# whole tree read-only (for root too, through a read-only mount when one can be made);
# then the demo host started, zepscript logged on and reading a screen, a zepxfer batch
# SQL download, and a C program built against libzeplink-dev with its pkg-config file.
# Nothing may be written under the extracted tree.
#   scripts/package-test.sh <folder of the .deb files> <demohost program>
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  # Second stage, in a mount namespace of its own: the tree is made read-only for root.
  shift
  root=$1
  shift
  mount --bind "$root" "$root"
  mount -o remount,bind,ro "$root"
  export ZEP_PACKAGE_TEST_MOUNTED=1
  exec bash "$0" --run "$@"
fi

if [ "${1:-}" != --run ]; then
  [ $# -eq 2 ] || { echo "usage: scripts/package-test.sh <dossier des .deb> <demohost>" >&2; exit 2; }
  debs=$(cd "$1" && pwd)
  demohost=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  work=$(mktemp -d "${TMPDIR:-/tmp}/zep-paquet.XXXXXX")
  trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  root=$work/racine
  for name in zep libzeplink1 libzeplink-dev; do
    deb=$(ls "$debs"/"${name}"_*.deb)
    dpkg-deb -x "$deb" "$root"
  done
  chmod -R a-w "$root"
  if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    unshare --mount --propagation private bash "$0" --inside "$root" "$work" "$debs" "$demohost"
  else
    bash "$0" --run "$work" "$debs" "$demohost"
  fi
  exit $?
fi

shift
work=$1
debs=$2
demohost=$3
root=$work/racine
prog=$root/usr/lib/zep
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch
version=$(dpkg-deb -f "$(ls "$debs"/zep_*.deb)" Version)
failures=0

check() { # what, then the command; its output lands in $work/out
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok      $what"
  else
    echo "ÉCHEC   $what"
    sed 's/^/        /' "$work/out"
    failures=$((failures + 1))
  fi
}
contains() { grep -qF -- "$2" "$1" || { echo "« $2 » absent de :"; cat "$1"; return 1; }; }
listing() { find "$root" -printf '%P %y %s %m %T@ %l\n' | LC_ALL=C sort; }

# A user of their own: every run-time file goes to these folders.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_STATE_HOME=$work/home/.local/state XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" "$work/pc" "$work/hote"
chmod 0700 "$XDG_RUNTIME_DIR"
export PATH=$root/usr/bin:$PATH LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY ZEP_PASSWORD

listing >"$work/before"
if [ -n "${ZEP_PACKAGE_TEST_MOUNTED:-}" ]; then
  check "arborescence en lecture seule (montage)" sh -c "! touch '$prog/essai' 2>/dev/null"
fi

versions() {
  for program in zep zepscript zepxfer; do
    [ "$("$program" --version)" = "$program $version" ] || { echo "$program --version : $("$program" --version)"; return 1; }
  done
}
check "zep, zepscript et zepxfer --version donnent $version" versions
# zepxfer loads libzeplink.so from its own folder: the zep package brings the link, and
# depends on the library of its own version.
binding() {
  local zepdeb
  zepdeb=$(ls "$debs"/zep_*.deb)
  dpkg-deb -c "$zepdeb" | grep -q " \./usr/lib/zep/libzeplink\.so -> " || { echo "lien absent du paquet zep"; return 1; }
  dpkg-deb -f "$zepdeb" Depends | grep -qF "libzeplink1 (= $version)" || { dpkg-deb -f "$zepdeb" Depends; return 1; }
  [ "$(readlink -f "$prog/libzeplink.so")" = "$(readlink -f "$libdir/libzeplink.so.1")" ]
}
check "zepxfer trouve libzeplink.so (paquet zep) dans son dossier" binding

# dpkg refuses a file that two packages bring.
one_owner() {
  local twice
  twice=$(for deb in "$debs"/*.deb; do dpkg-deb -c "$deb" | grep -v '^d' | awk '{print $6}'; done | sort | uniq -d)
  [ -z "$twice" ] || { echo "dans deux paquets : $twice"; return 1; }
}
check "chaque fichier dans un seul paquet" one_owner

# The demo host of the build, on a free port.
password=paquet-$RANDOM$RANDOM
printf '%s\n' "$password" >"$work/motdepasse"
"$demohost" --data "$work/hote" --port 0 --password-file "$work/motdepasse" >"$work/demohost.log" 2>&1 &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true' EXIT
port=
for _ in $(seq 200); do
  port=$(sed -n 's/^demohost écoute sur 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/demohost.log")
  [ -n "$port" ] && break
  kill -0 $host_pid 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { echo "ÉCHEC   le serveur de démonstration n'a pas démarré"; cat "$work/demohost.log"; exit 1; }

script_screen() {
  ZEP_PASSWORD=$password zepscript --host 127.0.0.1 --port "$port" --user DEMO --timeout 30 \
    -e connect -e 'wait text "Menu principal"' -e screen -e quit >"$work/zepscript.out"
  contains "$work/zepscript.out" "Menu principal"
}
check "zepscript ouvre une session et lit l'écran" script_screen

xfer_sql() {
  local hex
  hex=$(printf '%s' "$password" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
  # A password in the earlier scrambled form (parameters that leave it as it is).
  printf '[hote]\r\nadresse=127.0.0.1\r\nport=%s\r\nuser=DEMO\r\nmop=00000101%s\r\n[transfert]\r\nquoi=10\r\nreqsql="SELECT ID, NAME FROM customers ORDER BY ID"\r\ntypout=1\r\nnficout="%s"\r\nentete=O\r\n' \
    "$port" "$hex" "$work/pc/clients.csv" >"$work/pc/clients.dlc"
  zepxfer /B "$work/pc/clients.dlc"
  [ "$(wc -l <"$work/pc/clients.csv")" -eq 26 ] || { echo "clients.csv :"; cat "$work/pc/clients.csv"; return 1; }
}
check "zepxfer /B télécharge une extraction SQL" xfer_sql

c_program() {
  cat >"$work/extraction.c" <<'EOF'
#include <zeplink.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* extraction PORT FICHIER: the cities of three customers into a CSV file. */
int main(int argc, char** argv)
{
    static char err[32768], text[32768];
    unsigned char flag = 0;
    char params[1024];
    if (argc != 3)
        return 2;
    int sock = zinicom("127.0.0.1", argv[1], "DEMO", getenv("ZEP_PASSWORD"), &flag, err);
    if (sock < 0) {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    zquoi(sock, 10);
    zenvoi(sock, "SELECT ID, CITY FROM customers WHERE ID <= 3 ORDER BY ID");
    snprintf(params, sizeof params, "1NN%s", argv[2]);
    zenvoi(sock, params);
    zsql(sock);
    zrecoi(sock, text);
    zferme(sock, &flag);
    close(sock);
    printf("%s\n", text);
    return zetat() == 0 ? 0 : 1;
}
EOF
  local flags
  flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs zeplink)
  echo "pkg-config : $flags"
  # shellcheck disable=SC2086
  cc -Wall -Werror -o "$work/extraction" "$work/extraction.c" $flags
  readelf -d "$work/extraction" | grep -q 'NEEDED.*\[libzeplink\.so\.1\]'
  ZEP_PASSWORD=$password LD_LIBRARY_PATH=$libdir "$work/extraction" "$port" "$work/pc/villes.csv"
  [ "$(wc -l <"$work/pc/villes.csv")" -eq 3 ] || { echo "villes.csv :"; cat "$work/pc/villes.csv"; return 1; }
}
check "un programme C construit avec pkg-config zeplink fait une extraction" c_program

listing >"$work/after"
check "rien d'écrit sous l'arborescence du paquet" diff "$work/before" "$work/after"

kill $host_pid 2>/dev/null || true
wait $host_pid 2>/dev/null || true
if [ "$failures" -ne 0 ]; then
  echo "test du paquet : $failures échec(s)"
  exit 1
fi
echo "test du paquet : tout est passé"
