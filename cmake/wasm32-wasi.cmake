# Toolchain for the wasm32-wasi build of the engine core: Debian's clang-14, wasi-libc
# (headers in /usr/include/wasm32-wasi, libraries in /usr/lib/wasm32-wasi) and libc++-14.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake

set(KAVRIN_WASI_INCLUDE /usr/include/wasm32-wasi)
set(KAVRIN_WASI_LIBRARIES /usr/lib/wasm32-wasi)
foreach(path ${KAVRIN_WASI_INCLUDE}/c++/v1/charconv ${KAVRIN_WASI_LIBRARIES}/libc.a)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing; run scripts/install-deps")
  endif()
endforeach()

find_program(CMAKE_CXX_COMPILER clang++-14 REQUIRED)
find_program(CMAKE_AR llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib-14 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Only the wasm headers are visible: the host's /usr/include would otherwise answer for
# headers wasi-libc lacks (pthread.h, for one) and hide the problem.
set(CMAKE_CXX_FLAGS_INIT
  "-fno-exceptions -nostdlibinc -isystem ${KAVRIN_WASI_INCLUDE}/c++/v1 -idirafter ${KAVRIN_WASI_INCLUDE}")

# Those flags also reach the link line, where the driver would call them unused.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
