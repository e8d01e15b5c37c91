# The switch driver under client load: from a client's "Antenna" message to the switch command
# at the radio's box, with 100 clients connected, on the large bench station; the benchmark
# plays the 16 boxes over loopback. Run under a display:
#   xvfb-run -a build/bench/switch_bench
if(TARGET zevo-server AND TARGET zevo_testkit)
  add_executable(switch_bench ${CMAKE_CURRENT_SOURCE_DIR}/switch_bench.cpp)
  target_link_libraries(switch_bench PRIVATE zevo_testkit zevo_bench_plix)
  add_dependencies(switch_bench zevo-server)
  target_compile_definitions(switch_bench PRIVATE ZEVO_SERVER_PATH="$<TARGET_FILE:zevo-server>")
else()
  message(STATUS "switch_bench needs zevo-server and zevo_testkit (modules server, tests/e2e): not built")
endif()
