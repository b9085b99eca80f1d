# strevant_library(name SOURCES ... LIBS ...): one static library per subsystem folder.
function(strevant_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  strevant_warnings(${name})
endfunction()

# strevant_test(name SOURCES ... LIBS ... [LABELS ...]): a GoogleTest binary
# registered with CTest. Tests run offscreen in a temporary program folder and
# settings home (see tests/support/testmain.cpp).
function(strevant_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} strevant_testmain GTest::gtest GTest::gmock)
  strevant_warnings(${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      LABELS "${labels}")
endfunction()
