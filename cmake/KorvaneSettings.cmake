# Shared compiler settings: every target links korvane_settings (core) or
# korvane_qt_settings (the Qt layer).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(korvane_settings INTERFACE)
target_compile_features(korvane_settings INTERFACE cxx_std_20)
# Designated initializers leave the other members at their defaults on purpose.
target_compile_options(korvane_settings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_include_directories(korvane_settings INTERFACE ${PROJECT_SOURCE_DIR}/src)
# The CI build: a shadowed name or a narrowing conversion is an error, as is
# every warning above.
option(KORVANE_STRICT "Treat warnings as errors, with -Wshadow and -Wconversion" OFF)
if(KORVANE_STRICT)
  target_compile_options(korvane_settings INTERFACE -Werror -Wshadow -Wconversion)
endif()

add_library(korvane_qt_settings INTERFACE)
target_link_libraries(korvane_qt_settings INTERFACE korvane_settings)
target_compile_definitions(korvane_qt_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)

# Where the test executables find their fixtures and the sample program folder.
set(KORVANE_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/tests/fixtures)
# The program folder's defaults as shipped: programdir/ with, in a build with
# the program, the launcher's pictures the build draws (src/app).
set(KORVANE_PROGRAMDIR_SOURCE ${PROJECT_SOURCE_DIR}/programdir)
if(KORVANE_BUILD_GUI)
  set(KORVANE_PROGRAMDIR ${PROJECT_BINARY_DIR}/programdir)
else()
  set(KORVANE_PROGRAMDIR ${KORVANE_PROGRAMDIR_SOURCE})
endif()
set(KORVANE_EXAMPLES_DIR ${PROJECT_SOURCE_DIR}/examples)
