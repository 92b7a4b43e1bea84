# Writes the manual page SOURCE to OUTPUT with @QBBS_EXAMPLES_DIR@ replaced
# by the folder EXAMPLES, the demo board where it is installed, written as
# roff text (a backslash as \e, a hyphen as \-).
# Usage: cmake -DSOURCE=... -DOUTPUT=... -DEXAMPLES=... -P configure-manual-page.cmake
foreach(required SOURCE OUTPUT EXAMPLES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "configure-manual-page.cmake: ${required} is not set")
  endif()
endforeach()
string(REPLACE "\\" "\\e" QBBS_EXAMPLES_DIR "${EXAMPLES}")
string(REPLACE "-" "\\-" QBBS_EXAMPLES_DIR "${QBBS_EXAMPLES_DIR}")
configure_file(${SOURCE} ${OUTPUT} @ONLY)
