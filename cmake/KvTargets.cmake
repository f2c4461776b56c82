# Helpers that give every area library, test program and benchmark the same shape.

# kv_add_library(<folder> [QT] [SOURCES ...] [EXCLUDE ...] [DEPS ...])
# Builds the static library of one sub-folder of src/: src/app/doc becomes
# kv_app_doc, alias kv::app_doc, from every .h and .cpp in that folder (plus
# any extra SOURCES, less the files named in EXCLUDE). Headers are included by their path from src/.
# QT turns on the meta-object compiler; engines never pass it.
function(kv_add_library folder)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;EXCLUDE;DEPS" ${ARGN})
    string(REPLACE "/" "_" name "${folder}")
    file(GLOB sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/src/${folder}/*.h" "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(file IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/src/${folder}/${file}")
    endforeach()
    list(APPEND sources ${ARG_SOURCES})
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        # Header-only so far.
        add_library(kv_${name} INTERFACE ${sources})
        add_library(kv::${name} ALIAS kv_${name})
        target_include_directories(kv_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(kv_${name} INTERFACE kv::options ${ARG_DEPS})
        return()
    endif()
    add_library(kv_${name} STATIC ${sources})
    add_library(kv::${name} ALIAS kv_${name})
    target_include_directories(kv_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(kv_${name} PUBLIC kv::options ${ARG_DEPS})
    if(ARG_QT)
        set_target_properties(kv_${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# kv_add_tests(<name> DIRS <folder>... [LIBS ...] [QT] [SLOW])
# Builds every tests/<folder>/*.cpp of the given folders into one GoogleTest
# program test_<name> and runs it twice: once in the C locale and once under a
# German locale, where the decimal separator is a comma, so no engine may lean
# on the locale.
function(kv_add_tests name)
    cmake_parse_arguments(ARG "QT;SLOW" "" "DIRS;LIBS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    set(main kv::test_main)
    if(ARG_QT)
        set(main kv::test_main_qt)
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE kv::options ${main} ${ARG_LIBS} GTest::gmock)
    target_include_directories(test_${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_QT)
        set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    endif()
    # One run per program and locale: a test program starts Qt and the
    # sanitizer runtimes once for all its cases, which costs far less than
    # one process per case. A failing run prints the failing cases.
    add_test(NAME ${name} COMMAND test_${name})
    add_test(NAME de_DE.${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "KV_TEST_LOCALE=C.UTF-8" TIMEOUT 600)
    set_tests_properties(de_DE.${name} PROPERTIES ENVIRONMENT "KV_TEST_LOCALE=de_DE.UTF-8" TIMEOUT 600)
    # Labels for partial runs: "ctest -L engine" runs the plain-C++ programs
    # alone in seconds, "-LE slow" leaves out the few long ones.
    set(labels engine)
    if(ARG_QT)
        set(labels qt)
    endif()
    if(ARG_SLOW)
        list(APPEND labels slow)
    endif()
    set_tests_properties(${name} de_DE.${name} PROPERTIES LABELS "${labels}")
endfunction()

# kv_add_benchmark(<name> SOURCES ... [LIBS ...])
function(kv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kv::options ${ARG_LIBS} benchmark::benchmark)
endfunction()

# kv_use_picture_decoder(<target>): the target, which does not lie beside the
# program, finds the picture decoder of this build (KV_PICTURE_DECODER) and
# is built after it.
function(kv_use_picture_decoder target)
    target_compile_definitions(${target} PRIVATE KV_PICTURE_DECODER="$<TARGET_FILE:korvalinde-decoder>")
    add_dependencies(${target} korvalinde-decoder)
endfunction()
