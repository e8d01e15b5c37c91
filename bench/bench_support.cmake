# The client side of the server benchmarks: PLIX texts, message readers, the fan-out relay.
if(TARGET zevo_testkit)
  add_library(zevo_bench_plix STATIC ${CMAKE_CURRENT_SOURCE_DIR}/PlixPeers.cpp)
  target_link_libraries(zevo_bench_plix PUBLIC zevo_testkit)
endif()
