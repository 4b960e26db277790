# The Windows man page as plain text with CRLF line ends: groff's ASCII
# rendering (its tables through tbl), without its overstrikes.
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-cbou ${IN} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${IN}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
