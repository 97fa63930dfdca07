# cpack: packages of what cmake --install installs. In a Windows build, cpack -G ZIP gives
# KorvelPallisk-<version>-win64.zip (win32 for 32-bit x86): bin/ holds KorvelPallisk.dll, the
# framework DLL it imports and pallisk.exe, lib/ the import libraries, the static toolkit and the
# CMake package, include/ the headers. The C and C++ runtimes are linked in (see
# cmake/toolchains/mingw-w64.cmake), so no other DLL is needed beside them.
set(CPACK_PACKAGE_NAME KorvelPallisk)
set(CPACK_PACKAGE_VENDOR KorvelPallisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small, exact BMP toolkit and the Pallisk shared library")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack's own guess names every MinGW build win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
endif()
include(CPack)
