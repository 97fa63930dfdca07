# 32-bit ARM Linux (ARMv7, hard-float calling convention) with Debian's cross compiler; tests run
# under qemu-user:
#   cmake --preset armhf && cmake --build --preset armhf && ctest --preset armhf
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_CROSS_TRIPLE arm-linux-gnueabihf)
set(KORVEL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
