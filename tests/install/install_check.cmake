cmake_minimum_required(VERSION 3.25)
# cmake -P script: installs BUILD_DIR into the prefix PREFIX, which already holds another
# program's files, and checks what a user gets: the two programs, bin/lorvanta a
# relative link to the window program in a folder of its own, the desktop entry naming
# it by its absolute path and the metainfo clean under their validators, the icon at
# every size it names, the manual pages, the completion and the documentation, every
# file in the install manifest, lorvanta-ref's version; no library file. The uninstall
# target then leaves the prefix as it was; so does it after the library component,
# installed on its own. Last the programs are installed again, for the tests that run
# them from PREFIX. APP_ID and VERSION are the project's.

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

# Every file and folder in the prefix, hidden ones included.
function(prefix_tree Variable)
  file(GLOB_RECURSE Tree LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
  list(SORT Tree)
  set(${Variable} "${Tree}" PARENT_SCOPE)
endfunction()
function(expect_same What Got Want)
  if(NOT Got STREQUAL Want)
    list(JOIN Got "\n  " GotLines)
    list(JOIN Want "\n  " WantLines)
    message(FATAL_ERROR "${What}:\n  ${GotLines}\nexpected:\n  ${WantLines}")
  endif()
endfunction()
function(uninstall_restores)
  run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall)
  prefix_tree(After)
  expect_same("after the uninstall" "${After}" "${Before}")
  file(GLOB Manifests ${BUILD_DIR}/install_manifest*.txt ${BUILD_DIR}/install_prefix*.txt)
  if(Manifests)
    message(FATAL_ERROR "left by the uninstall: ${Manifests}")
  endif()
endfunction()

# Another program's files, in folders the install writes into too.
file(REMOVE_RECURSE ${PREFIX})
file(WRITE ${PREFIX}/bin/other "#!/bin/sh\n")
file(WRITE ${PREFIX}/share/applications/other.desktop "")
file(WRITE ${PREFIX}/share/man/man1/other.1 "")
prefix_tree(Before)

run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target lorvanta lorvanta-ref lorvanta_manual_pages lorvanta_calc
  lorvanta_platform_core)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# The programs', the desktop's and the documentation's files, and nothing else: the
# library is a component of its own.
set(Expected
  bin/lorvanta
  bin/lorvanta-ref
  lib/lorvanta/lorvanta
  share/applications/${APP_ID}.desktop
  share/bash-completion/completions/lorvanta-ref
  share/doc/lorvanta/LICENSE
  share/doc/lorvanta/README.md
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/man/man1/lorvanta-ref.1
  share/man/man1/lorvanta.1
  share/metainfo/${APP_ID}.metainfo.xml)
foreach(Size ${IconSizes})
  list(APPEND Expected share/icons/hicolor/${Size}x${Size}/apps/${APP_ID}.png)
endforeach()
file(GLOB_RECURSE Installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(REMOVE_ITEM Installed bin/other share/applications/other.desktop share/man/man1/other.1)
list(SORT Expected)
list(SORT Installed)
expect_same(installed "${Installed}" "${Expected}")

# The documentation is the source's, byte for byte.
foreach(Document README.md LICENSE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${Document}
    ${PREFIX}/share/doc/lorvanta/${Document} RESULT_VARIABLE Differs)
  if(Differs)
    message(FATAL_ERROR "share/doc/lorvanta/${Document} differs from the source's")
  endif()
endforeach()

# The menu starts the installed program, whatever PATH holds.
file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop Exec REGEX "^Exec=")
if(NOT Exec STREQUAL "Exec=\"${PREFIX}/bin/lorvanta\"")
  message(FATAL_ERROR "the installed desktop entry has ${Exec}")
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

uninstall_restores()

# The library, asked for on its own: the static libraries, the headers under the
# project's name and the CMake package, and nothing else.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component lorvanta-dev)
file(GLOB_RECURSE Installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(REMOVE_ITEM Installed bin/other share/applications/other.desktop share/man/man1/other.1)
file(GLOB_RECURSE Package LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/lib/cmake/Lorvanta/LorvantaTargets-*.cmake)
set(Expected
  include/lorvanta/calc/calc.h
  include/lorvanta/platform/core/exception.h
  include/lorvanta/platform/core/format_settings.h
  include/lorvanta/platform/core/fp_environment.h
  lib/cmake/Lorvanta/LorvantaConfig.cmake
  lib/cmake/Lorvanta/LorvantaConfigVersion.cmake
  lib/cmake/Lorvanta/LorvantaTargets.cmake
  lib/liblorvanta_calc.a
  lib/liblorvanta_platform_core.a
  ${Package})
list(SORT Expected)
list(SORT Installed)
expect_same("the library component" "${Installed}" "${Expected}")
uninstall_restores()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
