# Runs the case-folding table's generator on the Unicode data that Debian ships and fails when its
# output differs from the table kept in src/formats: it must stay what the generator writes.
#   cmake -DGENERATOR=<ostrune-casefolding> -DUNICODE_DATA=<CaseFolding.txt> -DSCRATCH=<file>
#         -DTABLE=<src/formats/CaseFoldingTable.h> -P CompareCaseFolding.cmake
if(NOT EXISTS ${UNICODE_DATA})
  message(FATAL_ERROR "${UNICODE_DATA} is missing: scripts/install-deps installs unicode-data")
endif()
execute_process(COMMAND ${GENERATOR} ${UNICODE_DATA} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH} ${TABLE}
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${TABLE} differs from what the generator writes: run "
                      "ostrune-casefolding ${UNICODE_DATA} ${TABLE}")
endif()
