# Runs the icon generator into a scratch folder and fails when its output differs from the
# icon files kept in data/: they must stay what the generator draws.
#   cmake -DGENERATOR=<ostrune-icongen> -DSCRATCH=<folder> -DDATA=<data folder> -P CompareIcons.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
foreach(icon ostrn.ico sfx.ico)
  file(SIZE ${SCRATCH}/${icon} size)
  if(NOT size EQUAL 766)
    message(FATAL_ERROR "${icon} is ${size} bytes, not 766")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${icon} ${DATA}/${icon}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "data/${icon} differs from what the generator draws: run "
                        "ostrune-icongen data")
  endif()
endforeach()
