# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file under ROOT/<layer>/ includes a header of a folder of
# src/ that its layer may not include (cmake/layering.cmake), naming each
# such line; otherwise it says nothing.
#
#   cmake -DROOT=src -P layering_check.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "layering_check: ROOT is required")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layering.cmake)

set(offending)
foreach(layer IN LISTS VELMORA_LAYERS)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  list(SORT files)
  foreach(path IN LISTS files)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "[<\"](\\.\\./)*([a-z_]+)/")
        set(folder ${CMAKE_MATCH_2})
        if(folder IN_LIST VELMORA_LAYERS AND NOT folder IN_LIST VELMORA_LAYER_${layer})
          file(RELATIVE_PATH shown ${ROOT} ${path})
          list(APPEND offending "  ${shown}: ${line}  (${layer}/ may not include ${folder}/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offending)
  list(JOIN offending "\n" report)
  message(FATAL_ERROR "layering_check: these files include a folder their own may not include:\n${report}")
endif()
