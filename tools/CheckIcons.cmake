# Runs make-icons into a fresh folder and fails unless both icons equal those in data/.
# cmake -DMAKE_ICONS=<tool> -DDATA_DIR=<data> -DOUT_DIR=<scratch> -P CheckIcons.cmake
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${MAKE_ICONS} ${OUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-icons failed: ${status}")
endif()
foreach(icon ostrn.ico sfx.ico)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${icon} ${DATA_DIR}/${icon}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "data/${icon} differs from what make-icons makes; run tools/make-icons data")
  endif()
endforeach()
