if(BUILD_TESTING)
  if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest)
    # No GoogleTest package for the target architecture: build it here.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Not our code: our warning flags are not its business.
    foreach(t gtest gtest_main gmock gmock_main)
      target_compile_options(${t} PRIVATE -w)
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
  # Exact rational arithmetic for independent expected values, where present.
  if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    # Debian multiarch: the target's GMP (libgmp-dev:<arch>) sits beside the
    # host's, outside the cross root. Linked statically, so the emulator
    # needs no library path.
    find_library(GMP_LIBRARY NAMES libgmp.a
      PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_path(GMP_INCLUDE_DIR gmp.h
      PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  else()
    find_library(GMP_LIBRARY gmp)
    find_path(GMP_INCLUDE_DIR gmp.h)
  endif()
endif()

# Whether a target can start threads: it links the thread library, or a module that can.
function(gauss_starts_threads target result)
  set(found OFF)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib STREQUAL "Threads::Threads")
      set(found ON)
    elseif(TARGET ${lib})
      get_target_property(lib_threads ${lib} GAUSS_STARTS_THREADS)
      if(lib_threads)
        set(found ON)
      endif()
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Gives the tests the ctest label "threaded" when the program they run, target, can start
# threads: ThreadSanitizer runs every test so labelled, so none that may race is left out.
function(gauss_label_threaded target)
  gauss_starts_threads(${target} threads)
  if(threads AND ARGN)
    set_tests_properties(${ARGN} PROPERTIES LABELS threaded)
  endif()
endfunction()

# Links what a test executable needs: GoogleTest, GMP where present, the
# shared test helpers.
function(gauss_test_setup target)
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Real-world number strings, beside the repository where present.
  target_compile_definitions(${target} PRIVATE
    GAUSS_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus/parse-number-fxx"
    GAUSS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(GMP_LIBRARY AND GMP_INCLUDE_DIR)
    target_compile_definitions(${target} PRIVATE GAUSS_HAVE_GMP=1)
    target_include_directories(${target} PRIVATE ${GMP_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${GMP_LIBRARY})
  endif()
  add_test(NAME ${target} COMMAND ${target})
  gauss_label_threaded(${target} ${target})
  # A temporary folder of the test's own in the build tree: the tests of other builds (and
  # other checkouts) may run at the same time and would meet its files' names in /tmp.
  if(NOT WIN32)
    set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${target})
    file(MAKE_DIRECTORY ${tmp})
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT TMPDIR=${tmp} TEST_TMPDIR=${tmp})
  endif()
  if(GAUSS_EXHAUSTIVE)
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT GAUSS_EXHAUSTIVE=1)
  endif()
endfunction()

function(gauss_module name)
  cmake_parse_arguments(M "" "" "UNITS;DEPS" ${ARGN})
  set(srcs)
  set(tests)
  if(WIN32)
    set(host windows)
    set(other_host posix)
  else()
    set(host posix)
    set(other_host windows)
  endif()
  foreach(u IN LISTS M_UNITS)
    if(NOT u MATCHES "^${name}/")
      message(FATAL_ERROR "unit ${u} of module ${name} is not in src/${name}/")
    endif()
    set(found OFF)
    foreach(f src/${u}.cc src/${u}_${host}.cc)
      if(EXISTS ${CMAKE_SOURCE_DIR}/${f})
        list(APPEND srcs ${f})
        set(found ON)
      endif()
    endforeach()
    # A unit may be a header alone; it still owns its tests.
    if(NOT found AND NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${u}.h)
      message(FATAL_ERROR "unit ${u} has no src/${u}.cc, src/${u}_${host}.cc nor src/${u}.h")
    endif()
    file(GLOB unit_tests RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${u}_test.cc ${CMAKE_SOURCE_DIR}/src/${u}_*_test.cc)
    # A unit's tests of what the other host provides (src/<unit>_windows_test.cc
    # on a POSIX host) do not build here.
    list(FILTER unit_tests EXCLUDE REGEX "_${other_host}_test\\.cc$")
    list(APPEND tests ${unit_tests})
  endforeach()
  list(REMOVE_DUPLICATES tests)
  add_library(${name} STATIC ${srcs})
  # A module sees its own folder and those of the modules it links, each staged alone as
  # <stage>/<module>/<module>, never all of src/: including a header of a module above fails to
  # compile. (A file's own folder is searched first, so no file may sit in src/ itself.)
  set(stage ${CMAKE_BINARY_DIR}/module_include/${name})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${stage}/${name} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${stage} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  gauss_starts_threads(${name} threads)
  set_target_properties(${name} PROPERTIES GAUSS_STARTS_THREADS ${threads})
  if(BUILD_TESTING AND tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name})
    gauss_test_setup(${name}_test)
  endif()
  gauss_probe_layering(${name})
endfunction()

# The proof that layers hold: the module defined just before name (so below it, or beside it at
# the bottom) cannot include a header of name. The probe, built on its own by a test, must fail
# to find the header, and fail for that reason alone.
function(gauss_probe_layering name)
  get_property(below GLOBAL PROPERTY GAUSS_LAST_MODULE)
  set_property(GLOBAL PROPERTY GAUSS_LAST_MODULE ${name})
  file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  if(NOT BUILD_TESTING OR NOT below OR NOT headers)
    return()
  endif()
  list(SORT headers)
  list(GET headers 0 header)
  set(probe layering_probe_${below}_${name})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layering_probe/${probe}.cc
    CONTENT "#include \"${header}\"\n")
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/layering_probe/${probe}.cc)
  target_link_libraries(${probe} PRIVATE ${below})
  add_test(NAME layering.${below}_sees_no_${name}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --config $<CONFIG> --target ${probe})
  # GCC's, Clang's and MSVC's words for a header not found.
  string(REPLACE "." "\\." h "${header}")
  set_tests_properties(layering.${below}_sees_no_${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${h}: No such file|'${h}' file not found|open include file: '${h}'"
    RESOURCE_LOCK gauss_build_tree TIMEOUT 300)
endfunction()
