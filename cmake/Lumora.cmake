# Helpers that keep each folder's CMakeLists to a few lines.
#
#   lumora_add_library(<target> [REGISTERS] [DEPS <libs>...] [PRIVATE_DEPS <libs>...])
#       A static library whose sources come from the folders that call lumora_folder(<target>).
#       All of its links are named here, in the CMakeLists that makes it: DEPS are public (its
#       headers show them), PRIVATE_DEPS stay inside its sources. Its folders add sources only.
#       REGISTERS marks a library whose classes register themselves with the object factory from
#       file-static records that nothing references: every library and test that links it through
#       these helpers links it whole, so the linker keeps those records.
#   lumora_folder(<target> [TEST_DEPS <libs>...] [NO_UNITY <files>...])
#       Adds this folder's *.cpp to <target>, and builds tests/*.cpp into one test executable.
#       The ci preset compiles each target's files in batches (cmake/LumoraUnity.cmake): files named under
#       NO_UNITY (relative to the folder, e.g. tests/FooTest.cpp) are compiled alone; say why at
#       the call, usually a name in an anonymous namespace that another file of the folder uses too.
#   lumora_uib_fixtures(<target> <json files>...)
#       Makes the binary UI twins of JSON fixtures under tests/data before <target> builds:
#       <build>/tests/data/<same folder>/<name>.uib (stored) and <name>.z.uib (compressed), written
#       by tests/data/studio/make_uib.py. Tests find that folder in LUMORA_TEST_BUILD_DATA.
#
# Tests are labelled by their suite name: suites ending in Netns, Gl, Web, Slow or Mdns get the label
# netns, gl, web, slow or mdns (the test Avahi daemon of scripts/test-services.sh); every other
# suite is unit.

include_guard(GLOBAL)

find_package(Threads REQUIRED)

# In a batch, a type in an anonymous namespace of one file looks like a header's type to GCC, which
# then warns about every class or lambda that holds one.
set(LUMORA_WARNINGS -Wall -Wextra $<$<AND:$<BOOL:${LUMORA_UNITY}>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
# GCC before 12.3 warns, once std::string's operator+ with a literal first is inlined, that it may
# copy between overlapping bytes (-Wrestrict): it never does (GCC bugs 105329 and 105651).
list(APPEND LUMORA_WARNINGS $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,12.3>>:-Wno-restrict>)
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
    cmake_parse_arguments(ARG "REGISTERS" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${target}_library.cpp")
    if(NOT EXISTS "${placeholder}")
        file(WRITE "${placeholder}" "// ${target}\n")
    endif()
    add_library(${target} STATIC "${placeholder}")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${LUMORA_WARNINGS})
    lumora_link_items(deps ${ARG_DEPS})
    target_link_libraries(${target} PUBLIC Threads::Threads ${deps})
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
    if(ARG_REGISTERS)
        set_property(TARGET ${target} PROPERTY LUMORA_REGISTERS ON)
    endif()
endfunction()

# The Python interpreter itself, not a version manager's shim in front of it (pyenv's costs half a
# second a call): the fixture writers run on it.
function(lumora_python out)
    if(NOT LUMORA_PYTHON)
        find_package(Python3 REQUIRED COMPONENTS Interpreter)
        execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import sys; print(sys.executable)"
            OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT EXISTS "${python}")
            set(python "${Python3_EXECUTABLE}")
        endif()
        set(LUMORA_PYTHON "${python}" CACHE INTERNAL "The Python interpreter, shims resolved")
    endif()
    set(${out} "${LUMORA_PYTHON}" PARENT_SCOPE)
endfunction()

function(lumora_test_environment out)
    set(env
        "LP_NUM_THREADS=2"
        "ALSOFT_DRIVERS=null"
        "LUMORA_HOME=${CMAKE_BINARY_DIR}/test-home"
        "LUMORA_BUNDLE=${PROJECT_SOURCE_DIR}/resources"
        "LUMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        "LUMORA_TEST_BUILD_DATA=${CMAKE_BINARY_DIR}/tests/data"
        # The runtime's record of dynamic TLS blocks misreads this glibc's layout, and the leak
        # check at exit can then crash reading a made-up block (it depends on where the heap lies).
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:second_deadlock_stack=1")
    set(${out} "${env}" PARENT_SCOPE)
endfunction()

# One CTest entry per suite (cmake/LumoraListSuites.cmake writes them after each link): the test
# main runs the suite's tests in one process with a per-test watchdog, so a run pays one sanitizer
# start-up per suite. The environment reaches the tests through an env(1) launcher.
function(lumora_add_tests exe)
    lumora_test_environment(env)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
    set(suites "${dir}/${exe}_suites.cmake")
    set(index "${CMAKE_BINARY_DIR}/tests-index/${exe}.txt")
    add_custom_command(TARGET ${exe} POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
            -D "EXE=$<TARGET_FILE:${exe}>" -D "OUT=${suites}" -D "INDEX=${index}" -D "WORKDIR=${dir}"
            -D "LAUNCHER=/usr/bin/env;${env}" -D "LABELS=${LUMORA_TEST_LABELS}"
            -D "SUFFIXES=${LUMORA_TEST_SUFFIXES}"
            -D "SECONDS=${PROJECT_SOURCE_DIR}/tests/suite-seconds.txt"
            -P "${PROJECT_SOURCE_DIR}/cmake/LumoraListSuites.cmake"
        VERBATIM)
    set(include "${dir}/${exe}_include.cmake")
    file(WRITE "${include}"
        "if(EXISTS [==[${suites}]==])\n"
        "  include([==[${suites}]==])\n"
        "else()\n"
        "  add_test([==[${exe}_NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

function(lumora_folder target)
    cmake_parse_arguments(ARG "" "" "TEST_DEPS;NO_UNITY" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    if(sources)
        target_sources(${target} PRIVATE ${sources})
    endif()
    foreach(file IN LISTS ARG_NO_UNITY)
        set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/${file}" DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
            TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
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
    target_link_libraries(${exe} PRIVATE ${libs} tests_support ${test_deps} GTest::gmock tests_main)
    target_precompile_headers(${exe} REUSE_FROM tests_main)
    lumora_add_tests(${exe})
endfunction()

function(lumora_uib_fixtures target)
    lumora_python(python)
    set(writer "${PROJECT_SOURCE_DIR}/tests/data/studio/make_uib.py")
    set(outputs "")
    foreach(json IN LISTS ARGN)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests/data" "${json}")
        get_filename_component(folder "${rel}" DIRECTORY)
        get_filename_component(stem "${rel}" NAME_WLE)
        set(out "${CMAKE_BINARY_DIR}/tests/data/${folder}/${stem}")
        add_custom_command(OUTPUT "${out}.uib" "${out}.z.uib"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/tests/data/${folder}"
            COMMAND "${python}" "${writer}" "${json}" "${out}.uib"
            COMMAND "${python}" "${writer}" --compress "${json}" "${out}.z.uib"
            DEPENDS "${json}" "${writer}"
            COMMENT "Writing the binary twins of ${rel}"
            VERBATIM)
        list(APPEND outputs "${out}.uib" "${out}.z.uib")
    endforeach()
    add_custom_target(${target}_uib DEPENDS ${outputs})
    add_dependencies(${target} ${target}_uib)
endfunction()
