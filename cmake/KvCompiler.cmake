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
if(KV_WARNINGS_AS_ERRORS)
    target_compile_options(kv_options INTERFACE -Werror)
endif()

if(KV_SANITIZE)
    set(KV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # Some optimisation keeps sanitized tests quick without hiding findings.
    target_compile_options(kv_options INTERFACE ${KV_SANITIZER_FLAGS} $<$<CONFIG:Debug>:-O1>)
    target_link_options(kv_options INTERFACE ${KV_SANITIZER_FLAGS})
endif()

if(KV_FUZZ)
    # Coverage for libFuzzer in every library, the sanitizers on; the fuzz
    # targets add libFuzzer's main (tests/fuzz/CMakeLists.txt).
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KV_FUZZ needs clang (scripts/fuzz.sh sets it up)")
    endif()
    set(KV_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(kv_options INTERFACE ${KV_FUZZ_FLAGS})
    target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
