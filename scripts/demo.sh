#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo host and zep connected to it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
bin="$build/bin"

if [ ! -x "$bin/demohost" ] || [ ! -x "$bin/zep" ]; then
  echo "Built so far in $bin:"
  ls "$bin"
  echo "The demo needs both demohost and zep; run the tests with scripts/test.sh."
  exit 0
fi

data=${ZEP_DEMO_DATA:-$HOME/.local/share/zep-demo}
port=${ZEP_DEMO_PORT:-4000}
mkdir -p "$data"
if [ -f "$data/users" ]; then
  echo "Utilisateur DEMO : mot de passe affiché au premier démarrage."
  echo "Pour le changer : $bin/demohost --data \"$data\" --add-user DEMO"
fi
# TLS end to end: a self-signed certificate made on first start, pinned in the profile below.
cert="$data/demohost.crt"
key="$data/demohost.key"
if [ ! -f "$cert" ] || [ ! -f "$key" ]; then
  (umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 \
     -subj "/CN=Zep demohost" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
     -keyout "$key" -out "$cert" 2>/dev/null)
  echo "Certificat TLS du serveur de démonstration créé : $cert"
fi
pin=$(openssl x509 -in "$cert" -noout -fingerprint -sha256 | sed 's/^[^=]*=//')
# On first start the demo host creates the user DEMO and prints its password once.
"$bin/demohost" --data "$data" --port "$port" --tls "$cert" "$key" &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true' EXIT
# Wait until it listens.
for _ in $(seq 100); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  kill -0 $host_pid 2>/dev/null || { echo "demohost n'a pas démarré (port $port occupé ?)"; exit 1; }
  sleep 0.1
done
# Sets key=value in a section of the user's tls.ini, which stays private to the user.
tls_ini_set() {
  local section=$1 key=$2 value=$3
  local folder="${XDG_CONFIG_HOME:-$HOME/.config}/zep"
  local file="$folder/tls.ini" tmp
  (umask 077 && mkdir -p "$folder")
  [ -f "$file" ] || (umask 077 && : > "$file")
  tmp=$(umask 077 && mktemp "$file.XXXXXX")
  awk -v s="$section" -v k="$key" -v v="$value" '
    function header(line) { return line ~ /^[ \t]*\[.*\][ \t\r]*$/ }
    function name(line) { sub(/^[ \t]*\[/, "", line); sub(/\][ \t\r]*$/, "", line); return tolower(line) }
    header($0) { if (here && !done) { print k "=" v; done = 1 } here = name($0) == tolower(s); seen = seen || here }
    here && !header($0) && tolower($0) ~ "^[ \t]*" tolower(k) "[ \t]*=" { if (!done) print k "=" v; done = 1; next }
    { print }
    END { if (!seen) print "[" s "]"; if (!done) print k "=" v }
  ' "$file" > "$tmp" && mv "$tmp" "$file"
}
# The user lets the demo host run its commands on this PC and update the program.
tls_ini_set "127.0.0.1:$port" commandes O
tls_ini_set "127.0.0.1:$port" maj O

profile="$data/demo.zep"
# The profile asks for both; tls.ini holds the user's answer for this host.
[ -f "$profile" ] || printf '[hote]\nadresse=127.0.0.1\nport=%s\nuser=DEMO\nmaj=O\ncommandes=O\n' "$port" > "$profile"
# The profile pins the demo host's certificate (written again when the certificate was made anew).
sed -i -e '/^tls=/d' -e '/^empreinte=/d' "$profile"
sed -i "s/^\[hote\]\r\{0,1\}\$/&\ntls=O\nempreinte=$pin/" "$profile"
"$bin/zep" "$profile"
