# Cross build for 64-bit ARM Linux with Debian's cross compilers (g++-aarch64-linux-gnu); the
# tests run under qemu-aarch64 (see debian-cross-linux.cmake).

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(morvane_triplet aarch64-linux-gnu)
set(morvane_qemu qemu-aarch64)
set(morvane_loader ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
