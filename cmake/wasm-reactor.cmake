# In the wasm32-wasi core-only build: makes fast_float visible, builds the page's modules, and,
# once every module is added, links all engine-core libraries whole into kavrin-check.wasm.
if(NOT (KAVRIN_CORE_ONLY AND CMAKE_SYSTEM_NAME STREQUAL "WASI"))
  return()
endif()

# fast_float is header-only; expose just its folder, not the host's /usr/include.
set(KAVRIN_FAST_FLOAT_INCLUDE /usr/include/fast_float)
if(NOT EXISTS ${KAVRIN_FAST_FLOAT_INCLUDE}/fast_float.h)
  message(FATAL_ERROR "${KAVRIN_FAST_FLOAT_INCLUDE} is missing; run scripts/install-deps")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/wasi-include)
file(CREATE_LINK ${KAVRIN_FAST_FLOAT_INCLUDE} ${CMAKE_BINARY_DIR}/wasi-include/fast_float SYMBOLIC)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/wasi-include)

# A module of the page: <output>.wasm from its export sources and libraries, with only what the
# exports reach kept.
function(kavrin_wasm_module target output)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${M_SOURCES})
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  target_compile_options(${target} PRIVATE ${KAVRIN_WARNINGS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} SUFFIX .wasm)
  target_link_options(${target} PRIVATE -mexec-model=reactor -Wl,--strip-debug)
endfunction()

function(kavrin_add_wasm_reactor)
  get_property(libraries GLOBAL PROPERTY KAVRIN_CORE_LIBRARIES)
  set(unit ${CMAKE_BINARY_DIR}/kavrin_core_reactor.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "// The reactor is the engine-core archives, linked whole.\n")
  add_executable(kavrin_core_reactor ${unit})
  set_target_properties(kavrin_core_reactor PROPERTIES OUTPUT_NAME kavrin-check)
  # No --allow-undefined and no section GC: an unresolved symbol anywhere in the core
  # fails the link; WASI functions arrive as imports.
  target_link_options(kavrin_core_reactor PRIVATE -mexec-model=reactor -Wl,--no-gc-sections)
  target_link_libraries(kavrin_core_reactor PRIVATE
    -Wl,--whole-archive ${libraries} -Wl,--no-whole-archive)
endfunction()
cmake_language(DEFER CALL kavrin_add_wasm_reactor)
