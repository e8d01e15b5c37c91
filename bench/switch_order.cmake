# What the switch driver's choice of an order for a pass's antenna commands costs: random
# six-port changes on drawn tables, and the slowest of them, which exhausts the search.
if(TARGET zevo_server_comms)
  add_executable(switch_order_bench ${CMAKE_CURRENT_SOURCE_DIR}/switch_order_bench.cpp)
  target_link_libraries(switch_order_bench PRIVATE zevo_server_comms benchmark::benchmark)
else()
  message(STATUS "switch_order_bench needs the server core (module server): not built")
endif()
