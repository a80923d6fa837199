# Test executables, one per module, each a single CTest test.
if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest)
  # No target-architecture GoogleTest package: build it from source.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(GTest::gtest_main ALIAS gtest_main)
  add_library(GTest::gmock ALIAS gmock)
else()
  find_package(GTest REQUIRED)
endif()

# Exact rational arithmetic for independent expected values, where present.
find_library(GMP_LIBRARY gmp)
find_path(GMP_INCLUDE_DIR gmp.h)

function(gauss_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(GMP_LIBRARY AND GMP_INCLUDE_DIR)
    target_compile_definitions(${name} PRIVATE GAUSS_HAVE_GMP=1)
    target_include_directories(${name} PRIVATE ${GMP_INCLUDE_DIR})
    target_link_libraries(${name} PRIVATE ${GMP_LIBRARY})
  endif()
  target_include_directories(${name} PRIVATE tests)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

include(tests/tests.cmake)
