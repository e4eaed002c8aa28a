# For cmake -P scripts: run(COMMAND...) runs a command and stops the script with the
# command line when it fails.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE Result)
  if(NOT Result EQUAL 0)
    list(JOIN ARGV " " Command)
    message(FATAL_ERROR "failed (${Result}): ${Command}")
  endif()
endfunction()
