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
profile="$data/demo.zep"
# The demo host may update the program (maj=O); other hosts may not unless their profile says so.
[ -f "$profile" ] || printf '[hote]\nadresse=127.0.0.1\nport=%s\nuser=DEMO\nmaj=O\n' "$port" > "$profile"
# The profile pins the demo host's certificate (written again when the certificate was made anew).
sed -i -e '/^tls=/d' -e '/^empreinte=/d' "$profile"
sed -i "s/^\[hote\]\r\{0,1\}\$/&\ntls=O\nempreinte=$pin/" "$profile"
"$bin/zep" "$profile"
