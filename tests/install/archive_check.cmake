cmake_minimum_required(VERSION 3.25)
# cmake -P script: makes the portable archive of BUILD_DIR with cpack in the fresh folder
# WORK_DIR, unpacks it into WORK_DIR/unpacked and checks that it is ARCHIVE holding one
# folder of the same name with the two programs, the README, the licence, the icon and
# the desktop entry. APP_ID and VERSION are the project's.

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target lorvanta lorvanta-ref)
run(${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
if(NOT EXISTS ${WORK_DIR}/${ARCHIVE}.tar.gz)
  file(GLOB Made ${WORK_DIR}/*.tar.gz)
  message(FATAL_ERROR "no ${ARCHIVE}.tar.gz; cpack made: ${Made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${WORK_DIR}/${ARCHIVE}.tar.gz
  WORKING_DIRECTORY ${WORK_DIR}/unpacked COMMAND_ERROR_IS_FATAL ANY)

set(Expected lorvanta lorvanta-ref README.md LICENSE ${APP_ID}.svg ${APP_ID}.desktop)
list(TRANSFORM Expected PREPEND ${ARCHIVE}/)
file(GLOB_RECURSE Unpacked LIST_DIRECTORIES false RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
list(SORT Expected)
list(SORT Unpacked)
if(NOT Unpacked STREQUAL Expected)
  list(JOIN Unpacked "\n  " Got)
  list(JOIN Expected "\n  " Want)
  message(FATAL_ERROR "unpacked:\n  ${Got}\nexpected:\n  ${Want}")
endif()

execute_process(COMMAND ./lorvanta-ref --version WORKING_DIRECTORY ${WORK_DIR}/unpacked/${ARCHIVE}
  RESULT_VARIABLE Result OUTPUT_VARIABLE Output)
if(NOT Result EQUAL 0 OR NOT Output STREQUAL "lorvanta-ref ${VERSION}\n")
  message(FATAL_ERROR "unpacked lorvanta-ref --version: status ${Result}, output '${Output}'")
endif()
