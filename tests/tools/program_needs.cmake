# cmake -DREADELF=... -DFILE=... -DLIBRARY=... -P program_needs.cmake: fails
# unless the object's dynamic section records the library as needed, so that
# a package built from it depends on that library.
execute_process(COMMAND ${READELF} -d ${FILE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${FILE} failed (${status})")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
string(REGEX MATCH "Shared library: \\[${LIBRARY}[^]]*\\]" found "${needed}")
if(NOT found)
  message(FATAL_ERROR "${FILE} does not record ${LIBRARY} as needed; it needs:\n${needed}")
endif()
message(STATUS "${FILE}: ${found}")
