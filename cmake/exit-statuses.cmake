# qbbs_exit_statuses(STATUSES MEANINGS FILE): the statuses listed in FILE
# (common/exit_statuses.txt, qbbsconf/exit_statuses.txt) and, in the same
# order, their meanings, each its lines as written there (without the status
# or the indent) joined by newlines. Its lines hold no semicolon, so that a
# meaning's lines fit a CMake list, and no `)"`, which would end the raw
# string that --help holds them in.
function(qbbs_exit_statuses statuses meanings file)
  file(STRINGS "${file}" lines)
  set(numbers)
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    elseif(line MATCHES ";")
      message(FATAL_ERROR "${file}: a semicolon in: ${line}")
    elseif(line MATCHES "\\)\"")
      message(FATAL_ERROR "${file}: a closing parenthesis before a quote in: ${line}")
    elseif(line MATCHES "^([0-9]+) (.+)$")
      math(EXPR count "${count} + 1")
      list(APPEND numbers ${CMAKE_MATCH_1})
      set(meaning_${count} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^ +(.+)$" AND count GREATER 0)
      list(APPEND meaning_${count} "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${file}: neither a status nor the line after one: ${line}")
    endif()
  endforeach()
  set(all)
  foreach(i RANGE 1 ${count})
    string(REPLACE ";" "\n" text "${meaning_${i}}")
    list(APPEND all "${text}")
  endforeach()
  set(${statuses} "${numbers}" PARENT_SCOPE)
  set(${meanings} "${all}" PARENT_SCOPE)
endfunction()

# qbbs_exit_status_paragraph(TEXT NUMBERS FILE WIDTH): the statuses of FILE
# as one paragraph, "Exit status: " and each status with its meaning, the
# statuses parted by "; " and the last ended by ".", its lines filled to at
# most WIDTH columns; and NUMBERS, the statuses parted by ", ".
function(qbbs_exit_status_paragraph text numbers file width)
  qbbs_exit_statuses(statuses meanings ${file})
  set(items)
  foreach(status meaning IN ZIP_LISTS statuses meanings)
    list(APPEND items "${status} ${meaning}")
  endforeach()
  # The statuses are parted by a character that file(STRINGS) never reads
  # while the words are a list; it becomes the semicolon when they are
  # lines.
  string(ASCII 1 parting)
  list(JOIN items "${parting} " all)
  string(REGEX REPLACE "[ \n]+" ";" words "Exit status: ${all}.")
  set(paragraph "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND paragraph "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  list(JOIN statuses ", " listed)
  string(REPLACE "${parting}" ";" paragraph "${paragraph}${line}\n")
  set(${text} "${paragraph}" PARENT_SCOPE)
  set(${numbers} "${listed}" PARENT_SCOPE)
endfunction()
