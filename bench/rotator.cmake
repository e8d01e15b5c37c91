# zevo-rotator with seven rotators polling every 100 ms: its CPU use over a run and the delay
# from a controller's position reply to the report on TCP, against a bare relay of the same
# bytes from pty to TCP. Run under a display: xvfb-run -a build/bench/rotator_bench [seconds]
if(TARGET zevo-rotator AND TARGET zevo_testkit)
  add_executable(rotator_bench ${CMAKE_CURRENT_SOURCE_DIR}/rotator_bench.cpp)
  target_link_libraries(rotator_bench PRIVATE zevo_testkit)
  add_dependencies(rotator_bench zevo-rotator)
  target_compile_definitions(rotator_bench PRIVATE
      ZEVO_ROTATOR_PATH="$<TARGET_FILE:zevo-rotator>")
else()
  message(STATUS "rotator_bench needs zevo-rotator and zevo_testkit (modules rotator, tests/e2e): not built")
endif()
