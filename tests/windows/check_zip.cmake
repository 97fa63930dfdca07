# Checks the Windows zip as a user gets it: makes it with cpack, unzips it into an empty folder,
# checks that it holds the DLLs, import libraries and headers and that every DLL its programs and
# DLLs import is either in it or part of Windows, then runs a host program that imports
# KorvelPallisk.dll alone (docs/examples/pallisk_example.c) from the unzipped bin/ folder on a copy
# of the sample, so that the loader finds the packaged DLLs, and the packaged pallisk.exe on a
# source and a target whose names are not ASCII. (The host program of pallisk_host.cpp needs the
# framework's test build, which the zip rightly lacks.)
#   ctest --preset windows-x64 -R WindowsZip
# Variables: CPACK, CONFIG (the build's CPackConfig.cmake), WORK_DIR, OBJDUMP, EMULATOR (a list),
# HOST (the host program), SAMPLE (samples/harbour.bmp); CLI=1 when the build has pallisk.exe.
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
set(want bin/KorvelPallisk.dll bin/KorvelFramework.dll lib/libKorvelPallisk.dll.a
         lib/libKorvelFramework.dll.a include/korvel/pallisk.h include/korvel/korvel.hpp)
if(CLI)
  list(APPEND want bin/pallisk.exe)
endif()
foreach(file ${want})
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

if(CLI)
  # Names in three scripts and a space, in the folder and in the file names: the command reads
  # its arguments as UTF-16 and must reach exactly these files.
  set(folder "${WORK_DIR}/Bücher und Fotos ανάλυση 写真")
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SAMPLE} "${folder}/Hafen-ü.bmp")
  run("pallisk.exe between non-ASCII names" ${EMULATOR} ${root}/bin/pallisk.exe
      "${folder}/Hafen-ü.bmp" "${folder}/weiß-λευκό-白.bmp" 30)
  # The host's Pallisk whitened the sample at threshold 30 too.
  file(READ ${root}/bin/harbour-c.bmp want HEX)
  if(NOT EXISTS "${folder}/weiß-λευκό-白.bmp")
    message(FATAL_ERROR "pallisk.exe wrote no '${folder}/weiß-λευκό-白.bmp'")
  endif()
  file(READ "${folder}/weiß-λευκό-白.bmp" have HEX)
  if(want STREQUAL "" OR NOT have STREQUAL want)
    message(FATAL_ERROR "pallisk.exe wrote other bytes than the packaged Pallisk")
  endif()
  file(GLOB left RELATIVE ${folder} "${folder}/*")
  list(SORT left)
  if(NOT left STREQUAL "Hafen-ü.bmp;weiß-λευκό-白.bmp")
    message(FATAL_ERROR "have ${left} in ${folder}, want the source and the target")
  endif()
endif()
message(STATUS "${zip}: complete, and its DLLs and programs pass the checks")
