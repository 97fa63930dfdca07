# Checks the Windows zip as a user gets it: makes it with cpack, unzips it into an empty folder,
# checks that it holds the DLLs, import libraries and headers and that every DLL its programs and
# DLLs import is either in it or part of Windows, then runs a host program that imports
# KorvelPallisk.dll alone (docs/examples/pallisk_example.c) from the unzipped bin/ folder on a copy
# of the sample, so that the loader finds the packaged DLLs. (The host program of pallisk_host.cpp
# needs the framework's test build, which the zip rightly lacks.)
#   ctest --preset windows-x64 -R WindowsZip
# Variables: CPACK, CONFIG (the build's CPackConfig.cmake), WORK_DIR, OBJDUMP, EMULATOR (a list),
# HOST (the host program), SAMPLE (samples/harbour.bmp).
cmake_minimum_required(VERSION 3.25)
foreach(variable CPACK CONFIG WORK_DIR OBJDUMP EMULATOR HOST SAMPLE)
  if(NOT ${variable})
    message(FATAL_ERROR "set -D${variable}=...")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/package ${WORK_DIR}/unzipped)
run("cpack" ${CPACK} -G ZIP --config ${CONFIG} -B ${WORK_DIR}/package)
file(GLOB zip ${WORK_DIR}/package/*.zip)
list(LENGTH zip zipCount)
if(NOT zipCount EQUAL 1)
  message(FATAL_ERROR "have ${zipCount} zip files in ${WORK_DIR}/package, want 1")
endif()
run("unzipping" ${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unzipped ${CMAKE_COMMAND} -E tar xf ${zip})
# One top folder, named like the zip.
get_filename_component(top ${zip} NAME_WLE)
set(root ${WORK_DIR}/unzipped/${top})

set(failures "")
foreach(file bin/KorvelPallisk.dll bin/KorvelFramework.dll lib/libKorvelPallisk.dll.a
             lib/libKorvelFramework.dll.a include/korvel/pallisk.h include/korvel/korvel.hpp)
  if(NOT EXISTS ${root}/${file})
    string(APPEND failures "missing ${file}\n")
  endif()
endforeach()

# DLLs that every Windows has; anything else must come in the zip.
set(systemDlls kernel32.dll msvcrt.dll user32.dll shell32.dll advapi32.dll ole32.dll
               oleaut32.dll version.dll)
file(GLOB programs ${root}/bin/*.dll ${root}/bin/*.exe)
foreach(program ${programs})
  get_filename_component(programName ${program} NAME)
  run("objdump of ${programName}" ${OBJDUMP} -p ${program})
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
  foreach(import ${imports})
    string(REPLACE "DLL Name: " "" import "${import}")
    string(TOLOWER "${import}" lowerImport)
    if(NOT lowerImport IN_LIST systemDlls AND NOT EXISTS ${root}/bin/${import})
      string(APPEND failures "${programName} imports ${import}, which is not in the zip\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${zip}:\n${failures}")
endif()

# The host program beside the packaged DLLs: Windows loads a program's DLLs from its own folder.
file(COPY ${HOST} ${SAMPLE} DESTINATION ${root}/bin)
get_filename_component(hostName ${HOST} NAME)
run("${hostName} beside the unzipped DLLs" ${CMAKE_COMMAND} -E chdir ${root}/bin
    ${EMULATOR} ${root}/bin/${hostName})
if(NOT EXISTS ${root}/bin/harbour-c.bmp)
  message(FATAL_ERROR "${hostName} wrote no harbour-c.bmp beside the unzipped DLLs")
endif()
message(STATUS "${zip}: complete, and its DLLs whiten the sample for a host")
