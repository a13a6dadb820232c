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
