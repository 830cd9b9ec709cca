# vorn_layer(NAME SOURCES... [LINKS layer...]): one static library per layer,
# with src/ as the include root ("vocabulary/VornObjectMethod.h").
function(vorn_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(vorn_${name} STATIC ${L_SOURCES})
  target_include_directories(vorn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vorn_${name} PUBLIC ${L_LINKS})
endfunction()

# vorn_test(NAME SOURCES... LINKS libs... [LABEL label]): one GoogleTest
# executable; tests find the project root through VORN_SOURCE_DIR.
function(vorn_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Tests in role folders find their layer's shared fixtures at its root.
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_LABEL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${T_LABEL})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vorn_program(NAME ENTRY entry.cpp SOURCES... LINKS libs...): a program
# whose arguments may carry secrets, in two pieces (platform/run/ProgramEntry):
# the executable NAME, built from ENTRY and linking the C library alone, and
# the shared object lib<NAME>.so beside it, which holds the program and
# exports only its main, so that its libraries load after the entry has
# blanked the secrets. The entry knows the object's name as VORN_PROGRAM_LIBRARY.
function(vorn_program name)
  cmake_parse_arguments(P "" "ENTRY" "SOURCES;LINKS" ${ARGN})
  add_library(${name}-program SHARED ${P_SOURCES})
  set_target_properties(${name}-program PROPERTIES OUTPUT_NAME ${name})
  target_link_libraries(${name}-program PRIVATE ${P_LINKS})
  # Only the main is exported: the object's own calls bind inside it, and
  # the loader has one symbol to look up.
  target_link_options(${name}-program PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/ProgramMain.map")
  set_target_properties(${name}-program PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ProgramMain.map)
  add_executable(${name} ${P_ENTRY})
  target_link_libraries(${name} PRIVATE vorn_platform)
  target_link_options(${name} PRIVATE "LINKER:--as-needed")
  target_compile_definitions(${name} PRIVATE VORN_PROGRAM_NAME="${name}" VORN_PROGRAM_LIBRARY="lib${name}.so")
  # The entry loads the object at run time: building one builds the other.
  add_dependencies(${name} ${name}-program)
endfunction()
