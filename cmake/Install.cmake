# cmake --install: headers, both libraries and a package config for
# find_package(KorvelPallisk CONFIG), giving KorvelPallisk::toolkit and KorvelPallisk::KorvelPallisk,
# a pkg-config file for the C interface, and the pallisk command (cli/CMakeLists.txt).
# Components, one Debian package each (cmake/Package.cmake): framework and runtime (the shared
# libraries), dev (headers, static toolkit, link names, CMake and pkg-config files), cli.
include(CMakePackageConfigHelpers)

install(DIRECTORY include/korvel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/include/korvel/config.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvel COMPONENT dev)

# Shared libraries are not executable on Linux.
set(library_permissions PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(WIN32)
  set(library_permissions)
endif()
# KorvelFramework: the framework stand-in that KorvelPallisk needs beside it at run time.
foreach(library korvel_framework:framework KorvelPallisk:runtime)
  string(REPLACE ":" ";" library ${library})
  list(GET library 0 target)
  list(GET library 1 component)
  install(TARGETS ${target} EXPORT KorvelPalliskTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component} NAMELINK_COMPONENT dev
      ${library_permissions}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endforeach()
install(TARGETS korvel_toolkit EXPORT KorvelPalliskTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KorvelPallisk)
install(EXPORT KorvelPalliskTargets NAMESPACE KorvelPallisk:: DESTINATION ${config_dir}
  COMPONENT dev)
configure_package_config_file(cmake/KorvelPalliskConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KorvelPalliskConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KorvelPalliskConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KorvelPalliskConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/KorvelPalliskConfigVersion.cmake
  DESTINATION ${config_dir} COMPONENT dev)

# The prefix is found from the file's own place, so that an unpacked copy works where it lies.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KORVEL_PC_PREFIX_FROM_PCFILEDIR /prefix/${pc_dir} /prefix)
configure_file(cmake/korvelpallisk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/korvelpallisk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvelpallisk.pc DESTINATION ${pc_dir} COMPONENT dev)
