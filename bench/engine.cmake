# The antenna selection engine on a large generated station: antenna commands and frequency
# changes per second, alone and with every button of every radio recomputed after each.
if(TARGET zevo_server_testsupport)
  add_executable(engine_bench ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE zevo_server_testsupport benchmark::benchmark)
else()
  message(STATUS "engine_bench needs the server core (module server): not built")
endif()
