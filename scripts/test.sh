#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest. Database tests
# also run on a throwaway PostgreSQL cluster on loopback, removed afterwards whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
build=${BUILD_DIR:-$root/build}
if [ "${PAIRLOOM_SANITIZE:-0}" = 1 ]; then
    # The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: any report fails
    # its test (the real program's scripts check its exit status).
    build=${BUILD_DIR:-$root/build-sanitize}
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# PostgreSQL's server programs: where pg_config says, or else the newest version installed.
pg_bin=$(pg_config --bindir 2>/dev/null || true)
if [ ! -x "$pg_bin/initdb" ]; then
    pg_bin=$( (ls -d /usr/lib/postgresql/*/bin 2>/dev/null || true) | sort -V | tail -n 1)
fi
if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ] || [ ! -x "$pg_bin/pg_ctl" ]; then
    echo "test.sh: no PostgreSQL server installed (no initdb in pg_config --bindir or /usr/lib/postgresql/*/bin)" >&2
    exit 1
fi
BUILD_DIR=$build "$root/scripts/build.sh"

pg_dir=$(mktemp -d /tmp/pairloom-pg.XXXXXX)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$pg_dir"
    as_pg=(runuser -u postgres --)
fi
# The control script lives apart from the cluster: the cluster's folder belongs to postgres, and a
# script that root runs must not be one that postgres could replace.
ctl_dir=$(mktemp -d /tmp/pairloom-pgctl.XXXXXX)
stop_pg() {
    if [ -f "$pg_dir/data/postmaster.pid" ]; then
        "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pg_dir" "$ctl_dir"
}
# An interrupt ends the script, and the EXIT trap then removes the cluster.
trap stop_pg EXIT
trap 'exit 130' INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null || echo 54329)
"${as_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
# One role must give a password: a test checks what the program says when libpq has none.
sed -i '1i host all pairloom_password_needed 127.0.0.1/32 scram-sha-256' "$pg_dir/data/pg_hba.conf"
pg_options="-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200"
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 \
    -o "$pg_options" start >/dev/null
export PAIRLOOM_TEST_PG_URI="postgresql://postgres@127.0.0.1:$port/postgres"

# PAIRLOOM_TEST_PG_CTL stop|start|restart: tests that lose the server in their middle (run alone,
# RUN_SERIAL) stop it the way an administrator does ("fast": sessions are ended) and start it again.
{
    echo '#!/usr/bin/env bash'
    echo 'set -euo pipefail'
    echo 'case "${1:-}" in stop | start | restart) ;; *) echo "usage: $0 stop|start|restart" >&2; exit 2 ;; esac'
    printf 'exec'
    printf ' %q' "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 \
        -m fast -o "$pg_options"
    echo ' "$1"'
} >"$ctl_dir/pg-ctl"
chmod 0755 "$ctl_dir/pg-ctl"
export PAIRLOOM_TEST_PG_CTL="$ctl_dir/pg-ctl"
echo "PostgreSQL test cluster on 127.0.0.1:$port"

cd "$build"
# Twice as many tests as cores at once: most of a test's time is spent waiting on the programs it
# starts, the databases and its timers, not on the processor.
ctest --output-on-failure -j "$(($(nproc) * 2))" "$@"
