# Fails when one of FILES includes a header from one of the FORBIDDEN folders
# of the repository ("app": #include "app/..." or "../app/..."), naming each
# such line; otherwise touches STAMP, when given.
#
#   cmake "-DFILES=a.cpp;a.h" -DFORBIDDEN=app [-DSTAMP=file] -P layering_check.cmake
#
# ui/ builds it over its own files: the windows and the platform layer sit
# below app/ and never include it, so the two cannot grow into a circle.
if(NOT FILES OR NOT FORBIDDEN)
  message(FATAL_ERROR "layering_check: FILES and FORBIDDEN are required")
endif()

set(offending)
foreach(path IN LISTS FILES)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    foreach(folder IN LISTS FORBIDDEN)
      if(line MATCHES "[<\"](\\.\\./)*${folder}/")
        list(APPEND offending "  ${path}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offending)
  list(JOIN offending "\n" report)
  message(FATAL_ERROR "layering_check: these files include ${FORBIDDEN}/, which sits above them:\n${report}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
