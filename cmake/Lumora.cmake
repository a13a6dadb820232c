# Helpers that keep each folder's CMakeLists to a few lines.
#
#   lumora_add_library(<target> [REGISTERS] [DEPS <libs>...])
#       A static library whose sources come from the folders that call lumora_folder(<target>).
#       REGISTERS marks a library whose classes register themselves with the object factory from
#       file-static records that nothing references: every library and test that links it through
#       these helpers links it whole, so the linker keeps those records.
#   lumora_folder(<target> [TEST_DEPS <libs>...])
#       Adds this folder's *.cpp to <target>, and builds tests/*.cpp into one test executable.
#
# Tests are labelled by their suite name: suites ending in Netns, Gl, Web, Slow or Mdns get the label
# netns, gl, web, slow or mdns (the test Avahi daemon of scripts/test-services.sh); every other
# suite is unit.

include_guard(GLOBAL)

find_package(Threads REQUIRED)

set(LUMORA_WARNINGS -Wall -Wextra)
set(LUMORA_TEST_LABELS netns gl web slow mdns)
set(LUMORA_TEST_SUFFIXES Netns Gl Web Slow Mdns)

# Sets <out> to the libraries, with those marked REGISTERS wrapped to be linked whole.
function(lumora_link_items out)
    set(items "")
    foreach(lib IN LISTS ARGN)
        set(registers OFF)
        if(TARGET ${lib})
            get_target_property(registers ${lib} LUMORA_REGISTERS)
        endif()
        if(registers)
            list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        else()
            list(APPEND items ${lib})
        endif()
    endforeach()
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

function(lumora_add_library target)
    cmake_parse_arguments(ARG "REGISTERS" "" "DEPS" ${ARGN})
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${target}_library.cpp")
    if(NOT EXISTS "${placeholder}")
        file(WRITE "${placeholder}" "// ${target}\n")
    endif()
    add_library(${target} STATIC "${placeholder}")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${LUMORA_WARNINGS})
    lumora_link_items(deps ${ARG_DEPS})
    target_link_libraries(${target} PUBLIC Threads::Threads ${deps})
    if(ARG_REGISTERS)
        set_property(TARGET ${target} PROPERTY LUMORA_REGISTERS ON)
    endif()
endfunction()

function(lumora_test_environment out)
    set(env
        "LP_NUM_THREADS=2"
        "ALSOFT_DRIVERS=null"
        "LUMORA_HOME=${CMAKE_BINARY_DIR}/test-home"
        "LUMORA_BUNDLE=${PROJECT_SOURCE_DIR}/resources"
        "LUMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    set(${out} "${env}" PARENT_SCOPE)
endfunction()

# The environment reaches the tests through an env(1) launcher: a list-valued ENVIRONMENT property
# does not survive gtest_discover_tests (its entries are split into separate properties).
function(lumora_add_tests exe)
    lumora_test_environment(env)
    set_property(TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${env})
    set(unit_filter "*")
    set(excluded "")
    foreach(label suffix IN ZIP_LISTS LUMORA_TEST_LABELS LUMORA_TEST_SUFFIXES)
        list(APPEND excluded "*${suffix}.*")
        # The mDNS tests share one daemon and every service they publish sits at 127.0.0.1, where a
        # scanner keyed by address would take another test's service for its own: one at a time.
        set(lock "")
        if(label STREQUAL "mdns")
            set(lock RESOURCE_LOCK avahi)
        endif()
        gtest_discover_tests(${exe}
            TEST_FILTER "*${suffix}.*"
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${label} TIMEOUT 300 ${lock})
    endforeach()
    list(JOIN excluded ":" excluded)
    gtest_discover_tests(${exe}
        TEST_FILTER "*-${excluded}"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS unit TIMEOUT 120)
endfunction()

function(lumora_folder target)
    cmake_parse_arguments(ARG "" "" "TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    if(sources)
        target_sources(${target} PRIVATE ${sources})
    endif()
    if(NOT LUMORA_BUILD_TESTS)
        return()
    endif()
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(NOT tests)
        return()
    endif()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" exe "${rel}_tests")
    add_executable(${exe} ${tests})
    target_compile_options(${exe} PRIVATE ${LUMORA_WARNINGS})
    lumora_link_items(libs ${target})
    lumora_link_items(test_deps ${ARG_TEST_DEPS})
    target_link_libraries(${exe} PRIVATE ${libs} tests_support ${test_deps} GTest::gmock GTest::gtest_main)
    lumora_add_tests(${exe})
endfunction()
