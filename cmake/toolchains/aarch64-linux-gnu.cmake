# 64-bit ARM Linux with Debian's cross compiler; tests run under qemu-user:
#   cmake --preset aarch64 && cmake --build --preset aarch64 && ctest --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVEL_CROSS_TRIPLE aarch64-linux-gnu)
set(KORVEL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
