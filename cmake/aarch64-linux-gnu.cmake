# Cross build for 64-bit ARM Linux with Debian's cross compilers (g++-aarch64-linux-gnu); the
# tests run under qemu-user. The tool is linked as a Debian package's binary is, and runs under
# the emulator through the target's loader (MORVANE_TOOL_EMULATOR); the test programs are linked
# statically, so they need no library root and see the host's own file system.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

find_program(MORVANE_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANE_QEMU})
# The target's own loader starts the tool with the target's libraries; qemu's library root (-L)
# is not used, because it would also show the tool that root in place of the host's "/".
set(MORVANE_TOOL_EMULATOR ${MORVANE_QEMU} /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1
    --library-path /usr/aarch64-linux-gnu/lib)
set(MORVANE_STATIC_TESTS ON)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
