# cmake -P script: installs BUILD_DIR into a fresh prefix under WORK_DIR, configures and
# builds the consumer project in PROJECT_DIR against it, and runs its tests.

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(Prefix ${WORK_DIR}/prefix)

# The installed files must exist, also when only the tests were asked for.
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target lorvanta_calc lorvanta_platform_core)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${Prefix} --component lorvanta-dev)
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${Prefix}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  -DLORVANTA_CALC_TESTS_DIR=${TESTS_DIR})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/lorvanta_consumer_tests --gtest_brief=1)
