# Helpers that give every area library, test program and benchmark the same shape.

# kv_add_library(<name> SOURCES ... [QT] [DEPS ...])
# Builds the static library kv_<name> from sources of one area under src/.
# QT turns on the meta-object compiler; engines never pass it.
function(kv_add_library name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
    set(compiled ${ARG_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        # Header-only so far.
        add_library(kv_${name} INTERFACE ${ARG_SOURCES})
        add_library(kv::${name} ALIAS kv_${name})
        target_include_directories(kv_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(kv_${name} INTERFACE kv::options ${ARG_DEPS})
        return()
    endif()
    add_library(kv_${name} STATIC ${ARG_SOURCES})
    add_library(kv::${name} ALIAS kv_${name})
    target_include_directories(kv_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(kv_${name} PUBLIC kv::options ${ARG_DEPS})
    if(ARG_QT)
        set_target_properties(kv_${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# kv_add_tests(<area> [LIBS ...] [QT])
# Builds tests/<area>/*.cpp into one GoogleTest program test_<area> and runs it
# twice: once in the C locale and once under a German locale, where the decimal
# separator is a comma, so no engine may lean on the locale.
function(kv_add_tests area)
    cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
    set(main kv::test_main)
    if(ARG_QT)
        set(main kv::test_main_qt)
    endif()
    add_executable(test_${area} ${sources})
    target_link_libraries(test_${area} PRIVATE kv::options ${main} ${ARG_LIBS} GTest::gmock)
    target_include_directories(test_${area} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_QT)
        set_target_properties(test_${area} PROPERTIES AUTOMOC ON)
    endif()
    # One run per program and locale: a test program starts Qt and the
    # sanitizer runtimes once for all its cases, which costs far less than
    # one process per case. A failing run prints the failing cases.
    add_test(NAME ${area} COMMAND test_${area})
    add_test(NAME de_DE.${area} COMMAND test_${area})
    set_tests_properties(${area} PROPERTIES ENVIRONMENT "KV_TEST_LOCALE=C.UTF-8" TIMEOUT 600)
    set_tests_properties(de_DE.${area} PROPERTIES ENVIRONMENT "KV_TEST_LOCALE=de_DE.UTF-8" TIMEOUT 600)
endfunction()

# kv_add_benchmark(<name> SOURCES ... [LIBS ...])
function(kv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kv::options ${ARG_LIBS} benchmark::benchmark)
endfunction()
