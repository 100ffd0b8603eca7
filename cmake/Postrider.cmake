# Shared helpers for the project's folders.

# postrider_add_library(<name> SOURCES ... LIBS ...)
# One static library per source folder; every library sees src/ as its include root.
function(postrider_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# postrider_add_test(<name> SOURCES ... LIBS ... [ENVIRONMENT ...] [FIXTURES ...] [TIMEOUT s])
# A QtTest executable registered with ctest under its own name. Every test runs
# offscreen, in a home, configuration and temporary folder of its own under the
# build tree, so no test ever reads or writes the real user's files.
function(postrider_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;FIXTURES;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests/bin")
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    # Shared test helpers are included as "support/...", the test servers' as "servers/...".
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        POSTRIDER_PROGRAM_DIR="${POSTRIDER_PROGRAM_DIR}"
        POSTRIDER_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        POSTRIDER_PYTHON="${POSTRIDER_PYTHON}")
    set(home "${PROJECT_BINARY_DIR}/tests/home/${name}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/tests"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking --disable-component-update;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;TMPDIR=${home}/tmp;${T_ENVIRONMENT}")
    if(T_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    # The folders must exist before the test starts; XDG_RUNTIME_DIR must be private.
    file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache" "${home}/tmp")
    file(MAKE_DIRECTORY "${home}/runtime")
    file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
