# Run after a test executable links (cmake -P): lists its tests and writes one CTest entry per
# suite, so a test run starts one process (and one sanitizer start-up) per suite, not per test.
#
#   -D EXE=<test executable> -D OUT=<ctest include file> -D INDEX=<index file> -D WORKDIR=<dir>
#   -D LAUNCHER=<list: env(1) and the test environment> -D LABELS=<list> -D SUFFIXES=<list>
#   -D SECONDS=<file of "<suite> <seconds>" lines, scripts/suite-seconds.sh>
#
# The index holds "<entry> <Suite.Test>" lines; scripts/test.sh reads it to run single tests.

execute_process(
    COMMAND ${LAUNCHER} ASAN_OPTIONS=detect_leaks=0 "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${errors}")
endif()

# Per-test time-outs (seconds), kept by the test main's watchdog; ctest's own is only a backstop.
set(unit_timeout 120)
set(other_timeout 300)
set(alone_suites "^(WindowHostGl)$")
# Suites that watch a program at rest for minutes of real time (the browser keeps its own timers).
set(long_suites "^(ChromiumRestNetns)$")
set(long_timeout 600)

# A suite's seconds in a recent full run: its cost, so that ctest starts the long ones first.
if(EXISTS "${SECONDS}")
    file(STRINGS "${SECONDS}" timings REGEX "^[^# ]+ [0-9.]+$")
    foreach(timing IN LISTS timings)
        string(REPLACE " " ";" timing "${timing}")
        list(GET timing 0 name)
        list(GET timing 1 seconds_${name})
    endforeach()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
set(index "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
    elseif(suite AND line MATCHES "^  ([^ ]+)")
        math(EXPR count_${suite} "${count_${suite}} + 1")
        string(APPEND index "${suite} ${suite}.${CMAKE_MATCH_1}\n")
    endif()
endforeach()

get_filename_component(exe_name "${EXE}" NAME)
set(script "# Made from ${exe_name} --gtest_list_tests after it was linked.\n")
foreach(suite IN LISTS suites)
    # A parameterised suite is "Prefix/Name"; its label comes from the name.
    string(REGEX REPLACE "^.*/" "" base "${suite}")
    set(label unit)
    set(timeout ${unit_timeout})
    set(lock "")
    foreach(l s IN ZIP_LISTS LABELS SUFFIXES)
        if(base MATCHES "${s}$")
            set(label ${l})
            set(timeout ${other_timeout})
        endif()
    endforeach()
    set(labels ${label})
    if(suite MATCHES "${long_suites}")
        set(timeout ${long_timeout})
        # Mostly waiting: a full run runs it beside the others rather than in one of their slots.
        set(labels "\"${label};watch\"")
    endif()
    # The mDNS tests share one daemon, and every service they publish sits at 127.0.0.1, where a
    # scanner keyed by address would take another test's service for its own: one at a time.
    if(label STREQUAL "mdns")
        set(lock " RESOURCE_LOCK avahi")
    endif()
    # Suites that time how long a person's input takes to arrive, against a bound of a few frames:
    # with every core busy with other suites, the main thread may wait that long for a core.
    if(suite MATCHES "${alone_suites}")
        string(APPEND lock " RUN_SERIAL ON")
    endif()
    # Long suites first, so that they do not start last (a fresh clone has no timings of its own):
    # a suite without a recent time is costed by its label and its number of tests.
    set(weight 1)
    if(label STREQUAL "slow")
        set(weight 100)
    elseif(label STREQUAL "web")
        set(weight 20)
    elseif(NOT label STREQUAL "unit")
        set(weight 5)
    endif()
    math(EXPR cost "${weight} * ${count_${suite}}")
    if(DEFINED seconds_${suite})
        set(cost ${seconds_${suite}})
    endif()
    math(EXPR backstop "${timeout} * ${count_${suite}} + 60")
    if(backstop GREATER 3600)
        set(backstop 3600)
    endif()
    set(command "")
    foreach(part IN LISTS LAUNCHER)
        string(APPEND command " [==[${part}]==]")
    endforeach()
    string(APPEND script
        "add_test([==[${suite}]==]${command} LUMORA_TEST_TIMEOUT=${timeout} [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES LABELS ${labels} TIMEOUT ${backstop}"
        " COST ${cost} WORKING_DIRECTORY [==[${WORKDIR}]==]${lock})\n")
endforeach()
file(WRITE "${OUT}" "${script}")
file(WRITE "${INDEX}" "${index}")
