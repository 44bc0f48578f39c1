# Cross build for 32-bit ARM Linux with hardware floating point (armhf, as on 32-bit Raspberry Pi
# OS) with Debian's cross compilers (g++-arm-linux-gnueabihf), which make code for ARMv7 and
# later; the tests run under qemu-arm (see debian-cross-linux.cmake).

set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(morvane_triplet arm-linux-gnueabihf)
set(morvane_qemu qemu-arm)
set(morvane_loader ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
