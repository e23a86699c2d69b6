#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest. Database tests
# also run on a throwaway PostgreSQL 15 cluster on loopback, removed afterwards whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh"

pg_bin=/usr/lib/postgresql/15/bin
pg_dir=$(mktemp -d /tmp/pairloom-pg.XXXXXX)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$pg_dir"
    as_pg=(runuser -u postgres --)
fi
stop_pg() {
    if [ -f "$pg_dir/data/postmaster.pid" ]; then
        "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pg_dir"
}
# An interrupt ends the script, and the EXIT trap then removes the cluster.
trap stop_pg EXIT
trap 'exit 130' INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null || echo 54329)
"${as_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
# One role must give a password: a test checks what the program says when libpq has none.
sed -i '1i host all pairloom_password_needed 127.0.0.1/32 scram-sha-256' "$pg_dir/data/pg_hba.conf"
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 \
    -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
export PAIRLOOM_TEST_PG_URI="postgresql://postgres@127.0.0.1:$port/postgres"
echo "PostgreSQL test cluster on 127.0.0.1:$port"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
