# Shared build rules for the project's libraries and tests.

set(KAVRIN_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion)
# GCC's plain -Wshadow flags scoped enumerators named like types; clang's does not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KAVRIN_WARNINGS -Wshadow=local)
else()
  list(APPEND KAVRIN_WARNINGS -Wshadow)
endif()

# An engine-core library: portable, exception-free, no RTTI-dependent code. Each one is
# listed in the global property KAVRIN_CORE_LIBRARIES (the wasm reactor links them all).
function(kavrin_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${KAVRIN_WARNINGS} -fno-exceptions)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  set_property(GLOBAL APPEND PROPERTY KAVRIN_CORE_LIBRARIES ${name})
endfunction()

# A GoogleTest program registered with CTest.
function(kavrin_test name)
  if(NOT KAVRIN_TESTS OR KAVRIN_CORE_ONLY)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${KAVRIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(T_LABELS)
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Fuzz targets: built only in a clang build configured with KAVRIN_FUZZ=ON (scripts/fuzz).
option(KAVRIN_FUZZ "build the libFuzzer targets (clang only)" OFF)
if(KAVRIN_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kavrin_fuzz name source)
  if(NOT KAVRIN_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# A module's seed writer: bin/<name>, run by scripts/fuzz with the corpus folder as its argument.
function(kavrin_fuzz_seeds name source)
  if(NOT KAVRIN_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz-support)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# An engine-core module: the library <name> from every .cpp below the current folder (tests and
# fuzz targets excepted), its public headers in include/, the test program <name>_tests from
# every *_test.cpp, and the program <name>_consumers from the *_consumers_test.cpp files, which
# check the files the module writes with the programs users open them in (CTest label
# "consumers"). DEPS are the modules it builds on.
function(kavrin_core_module name)
  cmake_parse_arguments(M "" "" "DEPS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$|/fuzz/")
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(consumers ${tests})
  list(FILTER consumers INCLUDE REGEX "_consumers_test\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "_consumers_test\\.cpp$")
  kavrin_core_library(${name} ${sources})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  if(tests)
    kavrin_test(${name}_tests SOURCES ${tests} LIBS ${name} ${M_TEST_LIBS})
  endif()
  if(consumers)
    kavrin_test(${name}_consumers SOURCES ${consumers} LIBS ${name} ${M_TEST_LIBS}
                LABELS consumers)
  endif()
endfunction()
