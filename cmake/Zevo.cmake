# Shared helpers for the modules' CMakeLists.

# The wx libraries, as an interface target that GUI shells link.
if(wxWidgets_FOUND AND NOT TARGET zevo_wx)
  add_library(zevo_wx INTERFACE)
  target_include_directories(zevo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(zevo_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(zevo_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(zevo_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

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
endfunction()
