# Checks that the folders depend one way: a source file may include headers of its own folder
# and of the folders below it only. Run as
#   cmake -DSOURCE_DIR=<root> [-DSTAMP=<file>] -P check_layers.cmake
# It names every crossing and fails when there is one. The order is in layers.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(crossings "")
foreach(layer ${layers})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${layer})
    continue()
  endif()
  # A sub-folder with a layer of its own is checked as that layer.
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      get_filename_component(folder "${header}" DIRECTORY)
      if(folder STREQUAL "" OR folder STREQUAL layer)
        continue()
      endif()
      list(FIND allowed_${layer} ${folder} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        list(APPEND crossings "${rel} includes ${header} (${layer} may use: ${allowed_${layer}})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(crossings)
  list(JOIN crossings "\n  " text)
  message(FATAL_ERROR "Folders depend the wrong way:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
