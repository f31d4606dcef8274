# korvane_add_test(<name> SOURCES <files...> LIBS <targets...> [QT])
# Adds a GoogleTest executable and registers its cases with CTest. QT runs it
# on the offscreen platform under the C locale.
function(korvane_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvane_test_support GTest::gtest GTest::gtest_main
                                        GTest::gmock)
  # Helpers shared by the modules' tests: #include "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVANE_FIXTURES_DIR="${KORVANE_FIXTURES_DIR}"
    KORVANE_PROGRAMDIR="${KORVANE_PROGRAMDIR}"
    KORVANE_EXAMPLES_DIR="${KORVANE_EXAMPLES_DIR}")
  set(env "")
  if(T_QT)
    # The C locale of a build server: what the windows and dialogs show must
    # not depend on the machine's language.
    set(env "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
endfunction()
