# cpack: packages of what cmake --install installs (components: cmake/Install.cmake).
#   Windows: cpack -G ZIP gives KorvelPallisk-<version>-win64.zip (win32 for 32-bit x86): bin/
#     holds KorvelPallisk.dll, the framework DLL it imports and pallisk.exe, lib/ the import
#     libraries, the static toolkit and the CMake package, include/ the headers. The C and C++
#     runtimes are linked in (see cmake/toolchains/mingw-w64.cmake), so no other DLL is needed.
#   Linux: cpack -G DEB in a release build gives one Debian package per component:
#     libkorvelframework1, libkorvelpallisk1  the shared libraries (libKorvel*.so.1)
#     libkorvelpallisk-dev                    headers, static toolkit, link names, CMake, pkg-config
#     pallisk                                 the command and its manual page
#     python3-korvelpallisk                   the korvel Python module, when it is built
set(CPACK_PACKAGE_NAME KorvelPallisk)
set(CPACK_PACKAGE_VENDOR KorvelPallisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KorvelPallisk maintainers <maintainers@korvelpallisk.invalid>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small, exact BMP toolkit and the Pallisk shared library")
  set(CPACK_GENERATOR ZIP)
  # CPack's own guess names every MinGW build win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(KORVEL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies on system libraries come from dpkg-shlibdeps; those between these packages are
  # exact (the framework is found in the build tree, where it has no shlibs file yet).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform
                                                  ${PROJECT_BINARY_DIR}/module)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

  # CPack indents the lines of a description and turns its empty lines into " .".
  string(CONCAT about
    "KorvelPallisk reads and writes uncompressed BMP files of 1, 4, 8, 16, 24 and\n"
    "32 bits, rescales them bilinearly and whitens their flat areas, with the same\n"
    "results bit for bit on every platform, treating hostile files as normal input.\n\n")
  set(CPACK_DEBIAN_FRAMEWORK_PACKAGE_NAME libkorvelframework1)
  set(CPACK_DEBIAN_FRAMEWORK_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_FRAMEWORK_DESCRIPTION "KorvelPallisk framework library\n${about}"
    "This package holds the framework library that the Pallisk library registers\n"
    "with when a program loads it.")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkorvelpallisk1)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libkorvelframework1 (= ${KORVEL_DEB_VERSION})")
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "KorvelPallisk shared library (Pallisk)\n${about}"
    "This package holds the shared library that exports the Pallisk function.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkorvelpallisk-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libkorvelpallisk1 (= ${KORVEL_DEB_VERSION}), libkorvelframework1 (= ${KORVEL_DEB_VERSION})")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "KorvelPallisk development files\n${about}"
    "This package holds the C and C++ headers, the static C++ toolkit, the CMake\n"
    "package (find_package(KorvelPallisk)) and the pkg-config file (korvelpallisk).")
  set(CPACK_DEBIAN_CLI_PACKAGE_NAME pallisk)
  set(CPACK_DEBIAN_CLI_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_CLI_DESCRIPTION "whiten the flat areas of BMP pictures\n${about}"
    "This package holds the pallisk command: the filter on one file or many at\n"
    "once, header inspection and rescaling, with messages and exit statuses.")
  set(korvel_deb_components framework runtime dev cli)
  if(TARGET korvel_python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-korvelpallisk)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    # The extension is built for one Python version, and NumPy arrays are its currency.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "${KORVEL_PYTHON_DEB_DEPENDS}, libkorvelpallisk1 (= ${KORVEL_DEB_VERSION})")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed")
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION "KorvelPallisk BMP toolkit for Python and NumPy\n${about}"
      "This package holds the korvel module: whitening with the command's bytes,\n"
      "images as NumPy arrays, row streaming, and korvel.distributed for Dask.")
    list(APPEND korvel_deb_components python)
  endif()
  foreach(component IN LISTS korvel_deb_components)
    string(TOUPPER ${component} component)
    string(CONCAT CPACK_DEBIAN_${component}_DESCRIPTION ${CPACK_DEBIAN_${component}_DESCRIPTION})
  endforeach()
  # The shared library packages let dpkg run ldconfig once, after all packages are unpacked.
  file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_FRAMEWORK_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)

  # Each package's copyright and Debian changelog, installed only by the packages.
  string(TIMESTAMP KORVEL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  foreach(component IN LISTS korvel_deb_components)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(doc_dir ${PROJECT_BINARY_DIR}/debian/${package})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${doc_dir}/changelog.Debian @ONLY)
    execute_process(COMMAND gzip -9nf ${doc_dir}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${doc_dir}/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
      EXCLUDE_FROM_ALL)
  endforeach()
  set(CPACK_COMPONENTS_ALL ${korvel_deb_components})
endif()
include(CPack)
