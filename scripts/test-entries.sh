# Sourced by test.sh and tsan.sh. CTest entries are suites; a "Suite.Test" pattern selects tests.
# test_entries <index files>... -- <pattern>: the entries holding a test whose "Suite.Test" name
# matches the extended regular expression, as one alternation ("A|B"); empty when none does.
test_entries() {
    local files=()
    while [ "$1" != -- ]; do
        files+=("$1")
        shift
    done
    cat "${files[@]}" 2>/dev/null | awk -v p="$2" '$2 ~ p { print $1 }' | sort -u | paste -sd '|' -
}

# report_failures <ctest log>...: names the failed tests of the logs (ctest runs with
# --output-on-failure), then shows the failing output: every line but the passed entries, ctest's
# start lines and the passed tests, at most the last 400.
report_failures() {
    echo "--- failed tests ---" >&2
    cat "$@" | grep -E '^\[  (FAILED|TIMEOUT) +\] [^ ]+\.[^ ]+( \(| did)' | sort -u >&2 || true
    echo "--- failing output ---" >&2
    cat "$@" | grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed|^ +Start +[0-9]+: |^\[       OK \]' |
        tail -n 400 >&2
}
