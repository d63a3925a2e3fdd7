# cmake -DSOURCE=PAGE -DOUTPUT=PAGE.gz -DGZIP=gzip [-DMAN=man] -P manpage.cmake
# Renders the page as man(1) does with its warnings on, stops at any warning, then writes the
# page compressed without a time stamp, as Debian installs manual pages.
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                          ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${SOURCE}
                  OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${SOURCE} does not render cleanly:\n${warnings}")
  endif()
endif()
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${GZIP} -9nc ${SOURCE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed on ${SOURCE}")
endif()
