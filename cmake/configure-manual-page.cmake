# Writes the manual page SOURCE to OUTPUT with @QBBS_EXAMPLES_DIR@ replaced
# by the folder EXAMPLES, the demo board where it is installed, and
# @QBBS_SCHEMA_FILE@ by SCHEMA, the installed JSON Schema of qbbsconf's
# document, each written as roff text (a backslash as \e, a hyphen as \-).
# Usage: cmake -DSOURCE=... -DOUTPUT=... -DEXAMPLES=... -DSCHEMA=... -P configure-manual-page.cmake
foreach(required SOURCE OUTPUT EXAMPLES SCHEMA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "configure-manual-page.cmake: ${required} is not set")
  endif()
endforeach()
function(qbbs_roff_text variable text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
qbbs_roff_text(QBBS_EXAMPLES_DIR "${EXAMPLES}")
qbbs_roff_text(QBBS_SCHEMA_FILE "${SCHEMA}")
configure_file(${SOURCE} ${OUTPUT} @ONLY)
