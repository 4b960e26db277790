# The Windows man page as plain text with CRLF line ends, as a Windows
# user's text reads: groff's ASCII rendering (its tables through tbl),
# without its overstrikes, ragged right with no word broken across lines
# (not even at a hyphen of its own) and one space after a sentence, and
# without the man page's running title and foot.
#   cmake -DGROFF=groff -DIN=varo.1 -DOUT=varo-manual.txt -P manual.cmake
file(READ ${IN} page)
get_filename_component(plain ${OUT} DIRECTORY)
set(plain ${plain}/varo-manual.man)
file(WRITE ${plain} ".ad l\n.ss 12 0\n.cflags 0 -\\(hy\\(em\n${page}")
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-cbou -rHY=0 ${plain} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
file(REMOVE ${plain})
if(failed)
  message(FATAL_ERROR "groff could not render ${IN}")
endif()
# The title line ("VARO(1)  User Commands  VARO(1)") and the foot
# ("varo 4.0.0  December 2026  VARO(1)"), with the blank lines they bring.
# (REGEX REPLACE would apply "^" again after each match.)
string(REGEX MATCH "^[^\n]*\n\n*" title "${text}")
string(LENGTH "${title}" title_length)
string(SUBSTRING "${text}" ${title_length} -1 text)
string(REGEX MATCH "\n\n*[^\n]*\n*$" foot "${text}")
string(LENGTH "${text}" length)
string(LENGTH "${foot}" foot_length)
math(EXPR body_length "${length} - ${foot_length}")
string(SUBSTRING "${text}" 0 ${body_length} text)
string(APPEND text "\n")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
