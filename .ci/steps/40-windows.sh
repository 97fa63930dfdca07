#!/usr/bin/env bash
# KorvelPallisk.dll and pallisk.exe cross-built with mingw-w64 as a new user would build them:
# into a folder of their choosing, with no Wine prefix yet. The whole test suite (the command's
# tests, the host program of tests/windows/ and the zip made by cpack, unzipped and run) then
# runs under Wine for 64-bit Windows, which makes the prefix on first use; the 32-bit x86 DLL's
# export table is checked with objdump.
#   bash .ci/steps/40-windows.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# wine32 would need the i386 architecture and several hundred MB more: the 32-bit DLL is only
# inspected, not run.
tools/install-packages.sh --no-install-recommends cmake make mingw-w64 mingw-w64-tools wine wine64 googletest

build=build/ci-windows-x64
rm -rf "$build"
unset WINEPREFIX
export WINEDEBUG=-all
# Bounded: about 2 minutes to build and 1 to test on 2 cores.
timeout 600 cmake -S . -B "$build" --preset windows-x64
timeout 1200 cmake --build "$build" -j"$(nproc)"
(cd "$build" && timeout 900 ctest -j"$(nproc)" --timeout 120 --output-on-failure)

timeout 600 cmake --preset windows-x86
timeout 900 cmake --build --preset windows-x86 -j"$(nproc)"
cmake -DOBJDUMP=i686-w64-mingw32-objdump -DDLL=build/windows-x86/bin/KorvelPallisk.dll \
      -P tests/windows/check_export_table.cmake
