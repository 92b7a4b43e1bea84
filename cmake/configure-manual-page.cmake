# Writes the manual page SOURCE to OUTPUT with @QBBS_EXAMPLES_DIR@ replaced
# by the folder EXAMPLES, the demo board where it is installed, and
# @QBBS_SCHEMA_FILE@ by SCHEMA, the installed JSON Schema of qbbsconf's
# document, each written as roff text (a backslash as \e, a hyphen as \-).
# A report program's page names its report file in a line `.\" report: NAME`
# and takes its shared sections from man/report-common.man: each
# @QBBS_REPORT_PART_<PART>@ is that file's part PART, with @QBBS_REPORT@ the
# page's report file and @QBBS_PROGRAM@ its program. @QBBS_EXIT_STATUSES@ is,
# as roff, the list of exit statuses that the page names in a line
# `.\" exit statuses: FILE` (FILE from the top of the tree, such as
# common/exit_statuses.txt), the one that its program's --help shows.
# Usage: cmake -DSOURCE=... -DOUTPUT=... -DEXAMPLES=... -DSCHEMA=... -P configure-manual-page.cmake
# (The policies of 3.20: "@NAME@" in this script is text, not a variable.)
cmake_minimum_required(VERSION 3.20)
foreach(required SOURCE OUTPUT EXAMPLES SCHEMA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "configure-manual-page.cmake: ${required} is not set")
  endif()
endforeach()
set(top ${CMAKE_CURRENT_LIST_DIR}/..)
include(${top}/cmake/exit-statuses.cmake)

function(qbbs_roff_text variable text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
qbbs_roff_text(QBBS_EXAMPLES_DIR "${EXAMPLES}")
qbbs_roff_text(QBBS_SCHEMA_FILE "${SCHEMA}")

# Each part of man/report-common.man as QBBS_REPORT_PART_<PART>, naming the
# report file REPORT, the page's program (the page's name without its
# section) and the demo board's folder.
function(qbbs_report_parts report)
  get_filename_component(program "${SOURCE}" NAME_WE)
  set(file ${top}/man/report-common.man)
  set(marker "\n.\\\" part ")
  string(LENGTH "${marker}" markerLength)
  file(READ ${file} rest)
  string(FIND "${rest}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no part")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
  while(NOT rest STREQUAL "")
    string(SUBSTRING "${rest}" ${markerLength} -1 rest)
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} name)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    string(FIND "${rest}" "${marker}" end)
    if(end EQUAL -1)
      string(REGEX REPLACE "\n$" "" part "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} part)
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    string(TOUPPER "${name}" name)
    string(REPLACE "@QBBS_REPORT@" "${report}" part "${part}")
    string(REPLACE "@QBBS_PROGRAM@" "${program}" part "${part}")
    string(REPLACE "@QBBS_EXAMPLES_DIR@" "${QBBS_EXAMPLES_DIR}" part "${part}")
    set(QBBS_REPORT_PART_${name} "${part}" PARENT_SCOPE)
  endwhile()
endfunction()

file(READ ${SOURCE} page)
if(page MATCHES "\n\\.\\\\\" report: ([^\n]+)\n")
  qbbs_report_parts("${CMAKE_MATCH_1}")
elseif(page MATCHES "@QBBS_REPORT")
  message(FATAL_ERROR "${SOURCE} takes parts of man/report-common.man but names no report file (.\\\" report: NAME)")
endif()

# The exit statuses as a roff list: each meaning a sentence, its options'
# hyphens escaped.
set(QBBS_EXIT_STATUSES "")
if(page MATCHES "\n\\.\\\\\" exit statuses: ([^\n]+)\n")
  set(statusList ${CMAKE_MATCH_1})
  qbbs_exit_statuses(statuses meanings ${top}/${statusList})
  foreach(status meaning IN ZIP_LISTS statuses meanings)
    if(meaning MATCHES "(^|\n)[.']")
      message(FATAL_ERROR "${statusList}: a line of status ${status} begins with a roff control character")
    endif()
    string(REPLACE "\\" "\\e" meaning "${meaning}")
    string(REPLACE "--" "\\-\\-" meaning "${meaning}")
    string(SUBSTRING "${meaning}" 0 1 first)
    string(SUBSTRING "${meaning}" 1 -1 meaning)
    string(TOUPPER "${first}" first)
    string(APPEND QBBS_EXIT_STATUSES ".TP\n.B ${status}\n${first}${meaning}.\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" QBBS_EXIT_STATUSES "${QBBS_EXIT_STATUSES}")
elseif(page MATCHES "@QBBS_EXIT_STATUSES@")
  message(FATAL_ERROR "${SOURCE} lists exit statuses but names no list of them (.\\\" exit statuses: FILE)")
endif()

configure_file(${SOURCE} ${OUTPUT} @ONLY)
