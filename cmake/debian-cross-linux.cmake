# What the cross builds for Linux with Debian's cross compilers share; the toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, morvane_triplet (the compilers' prefix and the target's library root
# under /usr), morvane_qemu (the qemu-user program) and morvane_loader (the target's loader), then
# includes this. The tests run under qemu-user. The tool is linked as a Debian package's binary
# is, and runs under the emulator through the target's loader (MORVANE_TOOL_EMULATOR); the test
# programs are linked statically, so they need no library root and see the host's own file
# system.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${morvane_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${morvane_triplet}-g++)

find_program(MORVANE_QEMU NAMES ${morvane_qemu}-static ${morvane_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANE_QEMU})
# The target's own loader starts the tool with the target's libraries; qemu's library root (-L)
# is not used, because it would also show the tool that root in place of the host's "/".
set(MORVANE_TOOL_EMULATOR ${MORVANE_QEMU} /usr/${morvane_triplet}/lib/${morvane_loader}
    --library-path /usr/${morvane_triplet}/lib)
set(MORVANE_STATIC_TESTS ON)

set(CMAKE_FIND_ROOT_PATH /usr/${morvane_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
