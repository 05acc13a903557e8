#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server run of the tests and benchmarks.
#   tools/pg-test-server.sh start DIR PORT   initdb into DIR, start on 127.0.0.1:PORT, create the
#                                            role "tqsl" and the database "tqsl_test" (with citext);
#                                            prints the connection for TQSL_TEST_PG
#   tools/pg-test-server.sh stop DIR         stop the cluster and remove DIR
# Trust authentication on loopback only: the cluster lives for one run and holds only test data.
set -euo pipefail

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -n "$bin" ] || { echo "PostgreSQL server binaries not found (install postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
  start)
    dir="$2"; port="$3"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C >"$dir/initdb.log"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c max_connections=60" start >/dev/null
    psql=("$bin/psql" -h 127.0.0.1 -p "$port" -U postgres -v ON_ERROR_STOP=1 -q)
    "${psql[@]}" -d postgres -c "create role tqsl login" -c "create database tqsl_test owner tqsl template template0 encoding 'UTF8' locale 'C'"
    "${psql[@]}" -d tqsl_test -c "create extension citext"
    echo "host=127.0.0.1 port=$port dbname=tqsl_test user=tqsl"
    ;;
  stop)
    dir="$2"
    [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start DIR PORT | stop DIR" >&2
    exit 2
    ;;
esac
