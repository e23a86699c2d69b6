#!/usr/bin/env bash
# Pretends to be a hand-held PIT-tag reader, for trying Pairloom without one. Makes a
# pseudo-terminal pair with socat: Pairloom opens one end as its serial port, and this script
# writes tags into the other end, one every few seconds, as a reader does (status texts, then
# the tag, each line ended by CR LF). Ctrl+C stops it.
#
# usage: scripts/fake-reader.sh [--port PATH] [--interval SECONDS] [TAG...]
#   --port PATH      the end Pairloom opens (default /tmp/pairloom-reader)
#   --interval S     seconds between tags (default 4)
#   TAG...           the tags to send in turn (default: animals of the demo database)
set -euo pipefail

port=/tmp/pairloom-reader
interval=4
tags=()
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port=${2:?--port needs a path}; shift 2 ;;
        --interval) interval=${2:?--interval needs seconds}; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "fake-reader: unknown option $1" >&2; exit 2 ;;
        *) tags+=("$1"); shift ;;
    esac
done
if [ ${#tags[@]} -eq 0 ]; then
    # From the demo database: a female and the male she was mated with in batch 1, two more
    # animals, a tag written in lower case, and a tag that is not in the database.
    tags=(999.0000014620 999.0000014627 999.0000012028 3D9.F9B33A19D8 3d9.66b6abd490
          985.0000000001)
fi
command -v socat >/dev/null || { echo "fake-reader: socat is not installed (apt-get install socat)" >&2; exit 1; }

work=$(mktemp -d)
reader_end="$work/reader"
socat "pty,raw,echo=0,link=$reader_end" "pty,raw,echo=0,link=$port" &
socat_pid=$!
trap 'kill "$socat_pid" 2>/dev/null; wait "$socat_pid" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 0' INT TERM
for _ in $(seq 100); do
    [ -e "$reader_end" ] && [ -e "$port" ] && break
    sleep 0.05
done
[ -e "$port" ] || { echo "fake-reader: socat made no pseudo-terminal at $port" >&2; exit 1; }

echo "Fake tag reader on $port. Start Pairloom with:  pairloom --serial-port $port"
echo "or check it with:  pairloom-cli read-tags --port $port"
exec 3>"$reader_end"
while true; do
    for tag in "${tags[@]}"; do
        sleep "$interval"
        printf ' LOOKING\r\n' >&3
        printf '%s\r\n' "$tag" >&3
        echo "sent $tag"
    done
done
