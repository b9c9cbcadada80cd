# Starts and stops a throw-away PostgreSQL cluster for the tests. Sourced by test.sh; can
# also be sourced by hand:  source scripts/test-server.sh; start_test_server; ...; stop_test_server
#
# The server refuses to run as root, so under root (as on CI) it runs as the system user
# the postgresql package made (postgres), else as nobody. It listens on no TCP port: only
# on a Unix socket inside its temporary folder. Login is trusted there, so the tests need
# no password file. Exports KOVREL_TEST_PG_CONNECT, the connectString.vq the tests use.

test_server_bin() {
    local dir
    dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
        echo "test-server: PostgreSQL is not installed (scripts/install-deps.sh installs it)" >&2
        return 1
    fi
    echo "$dir"
}

test_server_as() {
    if [ -n "${KOVREL_TEST_SERVER_USER:-}" ]; then
        runuser -u "$KOVREL_TEST_SERVER_USER" -- "$@"
    else
        "$@"
    fi
}

start_test_server() {
    local bin port
    bin="$(test_server_bin)"
    port=54329
    KOVREL_TEST_SERVER_DIR="$(mktemp -d /tmp/kovrel-pg.XXXXXX)"
    if [ "$(id -u)" -eq 0 ]; then
        if id postgres >/dev/null 2>&1; then
            KOVREL_TEST_SERVER_USER=postgres
        else
            KOVREL_TEST_SERVER_USER=nobody
        fi
        chown "$KOVREL_TEST_SERVER_USER" "$KOVREL_TEST_SERVER_DIR"
    fi
    chmod 755 "$KOVREL_TEST_SERVER_DIR"
    export KOVREL_TEST_SERVER_DIR KOVREL_TEST_SERVER_USER
    test_server_as "$bin/initdb" -D "$KOVREL_TEST_SERVER_DIR/data" -U kovrel_test \
        --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$KOVREL_TEST_SERVER_DIR/initdb.log" 2>&1 ||
        { cat "$KOVREL_TEST_SERVER_DIR/initdb.log" >&2; return 1; }
    test_server_as "$bin/pg_ctl" -D "$KOVREL_TEST_SERVER_DIR/data" -w -l \
        "$KOVREL_TEST_SERVER_DIR/server.log" -o "-c listen_addresses='' -p $port \
        -k $KOVREL_TEST_SERVER_DIR -c max_connections=200 -c fsync=off" start >/dev/null ||
        { cat "$KOVREL_TEST_SERVER_DIR/server.log" >&2; return 1; }
    # Database= names the database the tests connect to when they make one of their own.
    printf 'Driver=PostgreSQL\nHost=%s\nPort=%s\nDatabase=postgres\nUser=kovrel_test\n' \
        "$KOVREL_TEST_SERVER_DIR" "$port" >"$KOVREL_TEST_SERVER_DIR/connectString.vq"
    export KOVREL_TEST_PG_CONNECT="$KOVREL_TEST_SERVER_DIR/connectString.vq"
    echo "test-server: PostgreSQL runs in $KOVREL_TEST_SERVER_DIR"
}

stop_test_server() {
    local bin
    [ -n "${KOVREL_TEST_SERVER_DIR:-}" ] || return 0
    bin="$(test_server_bin)" || true
    if [ -n "$bin" ] && [ -d "$KOVREL_TEST_SERVER_DIR/data" ]; then
        test_server_as "$bin/pg_ctl" -D "$KOVREL_TEST_SERVER_DIR/data" -m immediate -w stop \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$KOVREL_TEST_SERVER_DIR"
    unset KOVREL_TEST_SERVER_DIR KOVREL_TEST_PG_CONNECT
}
