cmake_minimum_required(VERSION 3.25)
# cmake -P script: installs BUILD_DIR into the fresh prefix PREFIX and checks what a user
# gets: the two programs, bin/lorvanta a relative link to the window program in a folder
# of its own, the desktop entry and the metainfo clean under their validators, the icon
# at every size it names, every file in the install manifest, and lorvanta-ref's version.
# APP_ID and VERSION are the project's.

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

# Runs a checker that must succeed and print nothing but lines that are not BAD.
function(expect_clean Bad)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
  list(JOIN ARGN " " Command)
  if(NOT Result EQUAL 0 OR Output MATCHES "${Bad}")
    message(FATAL_ERROR "${Command} (status ${Result}):\n${Output}")
  endif()
  message(STATUS "${Command}: clean")
endfunction()

set(IconSizes 16 24 32 48 64 128 256)

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target lorvanta lorvanta-ref lorvanta_calc lorvanta_platform_core)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# The programs' and the desktop's files, and nothing else there (the library and its
# headers are the consumer test's).
set(Expected
  bin/lorvanta
  bin/lorvanta-ref
  lib/lorvanta/lorvanta
  share/applications/${APP_ID}.desktop
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/metainfo/${APP_ID}.metainfo.xml)
foreach(Size ${IconSizes})
  list(APPEND Expected share/icons/hicolor/${Size}x${Size}/apps/${APP_ID}.png)
endforeach()
file(GLOB_RECURSE Installed LIST_DIRECTORIES false RELATIVE ${PREFIX}
  ${PREFIX}/bin/* ${PREFIX}/lib/lorvanta/* ${PREFIX}/share/*)
list(SORT Expected)
list(SORT Installed)
if(NOT Installed STREQUAL Expected)
  list(JOIN Installed "\n  " Got)
  list(JOIN Expected "\n  " Want)
  message(FATAL_ERROR "installed:\n  ${Got}\nexpected:\n  ${Want}")
endif()

# Uninstalling removes what the manifest lists: every one of these files.
file(STRINGS ${BUILD_DIR}/install_manifest.txt Manifest)
foreach(File ${Expected})
  if(NOT ${PREFIX}/${File} IN_LIST Manifest)
    message(FATAL_ERROR "${File} is not in install_manifest.txt")
  endif()
endforeach()

# The link is relative, so the prefix can move, and ends at the window program.
if(NOT IS_SYMLINK ${PREFIX}/bin/lorvanta)
  message(FATAL_ERROR "bin/lorvanta is not a symbolic link")
endif()
file(READ_SYMLINK ${PREFIX}/bin/lorvanta Link)
file(REAL_PATH ${PREFIX}/bin/lorvanta Resolved)
file(REAL_PATH ${PREFIX}/lib/lorvanta/lorvanta Program)
if(IS_ABSOLUTE "${Link}" OR NOT Resolved STREQUAL Program)
  message(FATAL_ERROR "bin/lorvanta links to ${Link}, which is not ${PREFIX}/lib/lorvanta/lorvanta")
endif()

expect_clean(".+" desktop-file-validate ${PREFIX}/share/applications/${APP_ID}.desktop)
expect_clean("(^|\n)[EW]: " appstreamcli validate --no-net ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml)
# The metainfo together with the desktop entry it launches.
expect_clean("(^|\n)[EW]: " appstreamcli validate-tree --no-net ${PREFIX})

# Each rendering is a PNG of the size its folder names: the IHDR chunk's width and
# height, big-endian, at bytes 16 to 23.
foreach(Size ${IconSizes})
  set(Png ${PREFIX}/share/icons/hicolor/${Size}x${Size}/apps/${APP_ID}.png)
  file(READ ${Png} Header LIMIT 24 HEX)
  string(SUBSTRING "${Header}" 0 16 Signature)
  string(SUBSTRING "${Header}" 32 8 Width)
  string(SUBSTRING "${Header}" 40 8 Height)
  math(EXPR Width "0x${Width}")
  math(EXPR Height "0x${Height}")
  if(NOT Signature STREQUAL "89504e470d0a1a0a" OR NOT Width EQUAL Size OR NOT Height EQUAL Size)
    message(FATAL_ERROR "${Png}: signature ${Signature}, ${Width} x ${Height}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/lorvanta-ref --version RESULT_VARIABLE Result OUTPUT_VARIABLE Output)
if(NOT Result EQUAL 0 OR NOT Output STREQUAL "lorvanta-ref ${VERSION}\n")
  message(FATAL_ERROR "lorvanta-ref --version: status ${Result}, output '${Output}'")
endif()
