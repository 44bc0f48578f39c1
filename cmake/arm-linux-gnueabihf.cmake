# Cross build for 32-bit ARM Linux with hardware floating point (armhf, as on Raspberry Pi OS)
# with Debian's cross compilers (g++-arm-linux-gnueabihf); the tests run under qemu-user. The tool
# is linked as a Debian package's binary is, and runs under the emulator through the target's
# loader (MORVANE_TOOL_EMULATOR); the test programs are linked statically, so they need no library
# root and see the host's own file system.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

find_program(MORVANE_QEMU NAMES qemu-arm-static qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANE_QEMU})
# The target's own loader starts the tool with the target's libraries; qemu's library root (-L)
# is not used, because it would also show the tool that root in place of the host's "/".
set(MORVANE_TOOL_EMULATOR ${MORVANE_QEMU} /usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3
    --library-path /usr/arm-linux-gnueabihf/lib)
set(MORVANE_STATIC_TESTS ON)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
