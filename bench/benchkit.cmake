# Benchkit: building and painting the form's 4096-cell grid against as many native check
# boxes, and a full table upload through a pty against what the 9600-baud line allows. The
# grid part needs a display (run under xvfb-run); without one only the upload runs.
if(TARGET zevo_benchkit_shell AND TARGET zevo_testkit)
  add_executable(benchkit_bench ${CMAKE_CURRENT_SOURCE_DIR}/benchkit_bench.cpp)
  target_link_libraries(benchkit_bench PRIVATE zevo_benchkit_shell zevo_testkit benchmark::benchmark)
else()
  message(STATUS "benchkit_bench needs the Benchkit shell and the test kit: not built")
endif()
