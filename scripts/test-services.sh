# Sourced by test.sh: starts and stops what the tests need beside themselves.

start_test_services() {
    :
}

stop_test_services() {
    :
}
