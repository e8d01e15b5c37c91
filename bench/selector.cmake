# The antenna selector applying a "State" to a 10 x 10 grid: the grid alone, and the window with
# its buttons' images (under a display: xvfb-run -a build/bench/selector_bench).
if(TARGET zevo_client_ui)
  add_executable(selector_bench ${CMAKE_CURRENT_SOURCE_DIR}/selector_bench.cpp)
  target_link_libraries(selector_bench PRIVATE zevo_client_ui benchmark::benchmark)
else()
  message(STATUS "selector_bench needs zevo_client_ui (module client): not built")
endif()

# From a "State" arriving to the selector's window painted, and the processor time per State, in
# process and (given the program's path) for zevo-client itself: a driver, not Google Benchmark.
# The fake server and the program under test are the whole-program harness's (zevo_testkit).
if(TARGET zevo_client_ui AND TARGET zevo_testkit)
  add_executable(selector_paint_bench ${CMAKE_CURRENT_SOURCE_DIR}/selector_paint_bench.cpp)
  target_link_libraries(selector_paint_bench PRIVATE zevo_client_ui zevo_testkit)
endif()
