# Shared helpers for the modules' CMakeLists.

# The wx libraries, as an interface target that GUI shells link.
if(wxWidgets_FOUND AND NOT TARGET zevo_wx)
  add_library(zevo_wx INTERFACE)
  target_include_directories(zevo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(zevo_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(zevo_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(zevo_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

# The checks of the programs' layers (zevo_check_toolkit_free, zevo_check_layer_links).
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# A tree may leave the unit tests out: scripts/test runs them in the sanitized check tree.
option(ZEVO_UNIT_TESTS "Build and register the unit tests" ON)

# zevo_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABEL unit|e2e|gui] [LOCKS res ...]
#           [TIMEOUT s] [DISPLAY])
# One GoogleTest executable, registered as one CTest test. DISPLAY marks a test that needs
# an X display; scripts/test runs the whole suite under one Xvfb server with openbox. GTK is
# kept from looking for an accessibility bus, whose warnings would land in the programs' logs.
function(zevo_test)
  cmake_parse_arguments(T "DISPLAY" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(T_LABEL STREQUAL "unit" AND NOT ZEVO_UNIT_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "ZEVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZEVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};NO_AT_BRIDGE=1")
  if(T_LOCKS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
  if(ZEVO_SANITIZE)
    # The test code itself needs no optimiser; it builds in half the time without.
    target_compile_options(${T_NAME} PRIVATE -O0)
    if(T_LABEL STREQUAL "unit")
      set_property(GLOBAL APPEND PROPERTY ZEVO_CHECK_TARGETS ${T_NAME})
    endif()
  endif()
endfunction()

# zevo_fuzz_target(NAME name SOURCES ... LIBS ... [CORPUS dir] [RUNS n] [MAX_LEN bytes])
# One libFuzzer target of the check tree (ZEVO_SANITIZE), with a short smoke run in CTest
# (label fuzz). Sources are paths below the project root; the code under test comes from the
# modules' libraries, built once with the sanitizers.
function(zevo_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS;RUNS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM F_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(${F_NAME} ${F_SOURCES})
  target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY ZEVO_CHECK_TARGETS ${F_NAME})
  if(NOT F_RUNS)
    set(F_RUNS 30000)
  endif()
  # A fixed seed by default, so that a smoke run finds the same things each time and a red run
  # can be run again; -DZEVO_FUZZ_SEED=0 takes a new seed every run.
  set(args -runs=${F_RUNS} -max_total_time=30 -timeout=10 -seed=${ZEVO_FUZZ_SEED})
  if(F_MAX_LEN)
    list(APPEND args -max_len=${F_MAX_LEN})
  endif()
  if(F_CORPUS)
    # A scratch copy, so that the run never writes into the source tree.
    set(work ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}_corpus)
    add_test(NAME ${F_NAME}_smoke COMMAND sh -c
        "rm -rf '${work}' && cp -r '${CMAKE_SOURCE_DIR}/${F_CORPUS}' '${work}' && exec \"$0\" \"$@\" '${work}'"
        $<TARGET_FILE:${F_NAME}> ${args})
  else()
    add_test(NAME ${F_NAME}_smoke COMMAND ${F_NAME} ${args})
  endif()
  set_tests_properties(${F_NAME}_smoke PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
