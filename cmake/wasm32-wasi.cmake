# WebAssembly for 32 bits, over wasi-libc and libc++ for wasm32 as Debian packages them
# (wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, lld-14): the Typst plugin's
# toolchain. SNIPCUT_WASM_CXX names the compiler where it is not clang++-14 or clang++.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
if(NOT SNIPCUT_WASM_CXX)
  find_program(SNIPCUT_WASM_CXX NAMES clang++-14 clang++ REQUIRED)
endif()
set(CMAKE_CXX_COMPILER ${SNIPCUT_WASM_CXX})
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# A test program cannot link without the plugin's own entry points.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
