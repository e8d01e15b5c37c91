# zevo-server's PLIX sessions on loopback: the delay from a client's Antenna message to the
# State at every client of that radio (1, 10 and 100 clients, on the large bench station and
# on a small one) against a bare fan-out relay,
# and a soak of 200 clients connecting, sending and leaving, with the server's memory and
# descriptors compared before and after. Run under a display:
#   xvfb-run -a build/bench/plix_bench [soak seconds]
if(TARGET zevo-server AND TARGET zevo_testkit)
  add_executable(plix_bench ${CMAKE_CURRENT_SOURCE_DIR}/plix_bench.cpp)
  target_link_libraries(plix_bench PRIVATE zevo_testkit zevo_bench_plix)
  add_dependencies(plix_bench zevo-server)
  target_compile_definitions(plix_bench PRIVATE ZEVO_SERVER_PATH="$<TARGET_FILE:zevo-server>")
else()
  message(STATUS "plix_bench needs zevo-server and zevo_testkit (modules server, tests/e2e): not built")
endif()
