# lorvanta_add_x_session_test(NAME SCRIPT [ARG...] [ENVIRONMENT VAR=VALUE...]
#                             [LEAK_SUPPRESSIONS] [PROPERTIES PROPERTY VALUE...])
# Registers the end-to-end test NAME: the shell script SCRIPT, run with ARGs inside a
# private X session (with-x-session.sh: Xvfb under openbox), labelled e2e, ended after
# 180 s, in the C.UTF-8 locale plus the ENVIRONMENT given. LEAK_SUPPRESSIONS has a
# sanitized program ignore the leaks listed in lsan.supp here (libdbus's, under Qt).
# PROPERTIES are further test properties, such as FIXTURES_REQUIRED.
#
#   lorvanta_add_x_session_test(e2e.window_size ${CMAKE_CURRENT_SOURCE_DIR}/window_size_e2e.sh
#     $<TARGET_FILE:lorvanta> LEAK_SUPPRESSIONS)
function(lorvanta_add_x_session_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "LEAK_SUPPRESSIONS" "" "ENVIRONMENT;PROPERTIES")
  set(environment LC_ALL=C.UTF-8 ${arg_ENVIRONMENT})
  if(arg_LEAK_SUPPRESSIONS)
    list(APPEND environment LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lsan.supp)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/with-x-session.sh ${script} ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 180 ENVIRONMENT "${environment}"
    ${arg_PROPERTIES})
endfunction()
