# The switch driver: from an operator's antenna command applied on the engine to the switch
# commands leaving the server's links, over loopback, with ten switch boxes played by the
# benchmark.
if(TARGET zevo_server_testsupport AND TARGET zevo_testkit)
  add_executable(switch_bench ${CMAKE_CURRENT_SOURCE_DIR}/switch_bench.cpp)
  target_link_libraries(switch_bench PRIVATE zevo_server_testsupport zevo_testkit benchmark::benchmark)
else()
  message(STATUS "switch_bench needs the server core and the test kit: not built")
endif()
