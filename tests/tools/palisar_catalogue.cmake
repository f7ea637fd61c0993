# SPDX-License-Identifier: Apache-2.0
# Runs the palisar tool's catalogue command for ids of both libraries (a missing id:
# palisar_arguments.sh).
set(cases
  "22216|Fatal Error: Security libraries not inited"
  "21000|Keyboard Setup error")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 id)
  list(GET parts 1 expected)
  execute_process(COMMAND ${PALISAR} catalogue ${id}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "palisar catalogue ${id} exited ${rc}")
  endif()
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "palisar catalogue ${id}: got '${out}', expected '${expected}'")
  endif()
endforeach()
execute_process(COMMAND ${PALISAR} --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^palisar [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "palisar --version: rc ${rc}, '${out}'")
endif()
