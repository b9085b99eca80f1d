# cmake -DSTREVANT_SOURCE_DIR=<src> -P CheckIncludes.cmake: fails when a file
# of src/ includes a header of a higher layer (see Layers.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
get_filename_component(source_dir "${STREVANT_SOURCE_DIR}" ABSOLUTE)
strevant_check_includes("${source_dir}" upward)
if(upward)
  list(JOIN upward "\n  " text)
  message(FATAL_ERROR "Includes running up a layer:\n  ${text}")
endif()
message(STATUS "No include runs up a layer.")
