# 64-bit Windows DLL and tests: cmake --preset windows-x64
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Programs run under Wine (tests/windows/ and every test, at test time only). The prefix is
# $WINEPREFIX when set when the tests run, else wineprefix/ in the build folder, made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix)
