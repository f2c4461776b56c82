# Compiler settings shared by every target of the project.

# A compiler cache keeps rebuilds (and CI, which runs on the developer's machine) fast.
find_program(KV_CCACHE ccache)
if(KV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${KV_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KV_CCACHE}")
endif()

# Options every project target gets (not third-party code).
add_library(kv_options INTERFACE)
add_library(kv::options ALIAS kv_options)
target_compile_options(kv_options INTERFACE -Wall -Wextra)
# GCC 12 reports std::string copies it has inlined at -O2/-O3 as overlapping
# (-Wrestrict, GCC bug 105651, fixed in 13): no finding, but it would stop an
# optimised build with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(kv_options INTERFACE -Wno-restrict)
endif()
if(KV_WARNINGS_AS_ERRORS)
    target_compile_options(kv_options INTERFACE -Werror)
endif()

if(KV_SANITIZE)
    # float-cast-overflow is not part of gcc's "undefined": a double too large
    # for its integer is undefined behaviour all the same.
    set(KV_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    # Some optimisation keeps sanitized tests quick without hiding findings.
    target_compile_options(kv_options INTERFACE ${KV_SANITIZER_FLAGS} $<$<CONFIG:Debug>:-O1>)
    target_link_options(kv_options INTERFACE ${KV_SANITIZER_FLAGS})
endif()

if(KV_TSAN)
    # Data races between the user-interface thread and worker threads (the
    # Garmin render thread, the threaded progress dialog). Qt itself is not
    # instrumented, so only races in our code are reported.
    if(KV_SANITIZE)
        message(FATAL_ERROR "KV_TSAN and KV_SANITIZE cannot be combined")
    endif()
    set(KV_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    target_compile_options(kv_options INTERFACE ${KV_TSAN_FLAGS} $<$<CONFIG:Debug>:-O1>)
    target_link_options(kv_options INTERFACE ${KV_TSAN_FLAGS})
endif()

if(KV_FUZZ)
    # Coverage for libFuzzer in every library, the sanitizers on; the fuzz
    # targets add libFuzzer's main (tests/fuzz/CMakeLists.txt).
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KV_FUZZ needs clang (scripts/fuzz.sh sets it up)")
    endif()
    set(KV_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(kv_options INTERFACE ${KV_FUZZ_FLAGS})
    target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
