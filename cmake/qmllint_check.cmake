# Runs qmllint over the QML files and fails on any warning except the known
# false one about QAbstractItemModel (qmllint cannot see that C++ type).
# Variables: QMLLINT, IMPORT_DIR, FILES (separated by "|", which survives
# the trip through add_test where ";" does not).
string(REPLACE "|" ";" FILES "${FILES}")
execute_process(
  COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${FILES}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REPLACE "\n" ";" lines "${out}${err}")
set(problems "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Warning:" AND NOT line MATCHES "QAbstractItemModel was not found")
    string(APPEND problems "${line}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "qmllint:\n${out}${err}")
endif()
message(STATUS "qmllint: no warnings")
