# Compiler launcher and linker for every preset.
#
# ccache: paths are taken relative to the source tree and the build folder's name is left out of
# the hash, so a second clone on the same machine builds from the same cache (scripts/setup.sh
# sizes it; its folder is ccache's own, outside the clone). The sloppiness lets precompiled
# headers be cached.
#
# Linker: mold where the compiler can use it, else lld, else the default. CMake 3.25 has no
# linker-type setting, so the choice is checked with check_linker_flag and set as a link option.

include_guard(GLOBAL)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(launcher /usr/bin/env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Clang fuses a * b + c into one rounding by default; GCC (and so the release build) does not. Keep
# float results the same under both.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-ffp-contract=off)
endif()

# A flag added to every compile after the build type's own (the last -O wins): scripts/test.sh
# gives a tree built once without the compiler cache -O0, which halves the libraries' compile time.
set(LUMORA_OPTIMIZE "" CACHE STRING "Optimisation flag after the build type's (e.g. -O0; empty: none)")
if(LUMORA_OPTIMIZE)
    add_compile_options(${LUMORA_OPTIMIZE})
endif()

include(CheckLinkerFlag)
set(LUMORA_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: mold, else lld, else the default)")
if(NOT LUMORA_LINKER)
    foreach(linker mold lld)
        check_linker_flag(CXX "-fuse-ld=${linker}" LUMORA_HAS_LD_${linker})
        if(LUMORA_HAS_LD_${linker})
            set(LUMORA_LINKER ${linker})
            break()
        endif()
    endforeach()
endif()
if(LUMORA_LINKER)
    add_link_options("-fuse-ld=${LUMORA_LINKER}")
endif()
