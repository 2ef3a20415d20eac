# Sourced by the Wine tests of the packages: a count of checks, one line each, and the closing
# line "N passed, N failed" that CTest and CI read.
passed=0
failed=0

check() { # description, command...
    local what="$1"
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
    fi
}

# Prints the closing line; the status is that of the whole run.
finish_checks() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
