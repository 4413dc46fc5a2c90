# Cross-builds for s390x, the big-endian machine Debian supports, with Debian's cross g++
# (g++-s390x-linux-gnu), statically, so that qemu-s390x-static runs the tests without a sysroot:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=.ci/cross/s390x.cmake \
#     -DSNIPCUT_GTEST_SOURCE=/usr/src/googletest -DSNIPCUT_PRELOAD_TESTS=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
find_program(SNIPCUT_QEMU_S390X qemu-s390x-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SNIPCUT_QEMU_S390X})
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
