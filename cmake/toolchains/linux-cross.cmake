# Shared part of the Linux cross toolchains (Debian's cross compilers, tests under qemu-user);
# include after setting KORVEL_CROSS_TRIPLE and KORVEL_QEMU (the qemu-user program).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KORVEL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KORVEL_CROSS_TRIPLE}-g++)

set(KORVEL_CROSS_SYSROOT /usr/${KORVEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${KORVEL_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# binfmt_misc is not mounted on every build machine, so the emulator is named explicitly, with
# the target's loader and libraries taken from the cross sysroot. CTest runs the test programs
# through it (GoogleTest's test discovery too, when the tests run).
find_program(KORVEL_QEMU_PROGRAM ${KORVEL_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEL_QEMU_PROGRAM};-L;${KORVEL_CROSS_SYSROOT})
