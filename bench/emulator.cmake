# Commands per second through the emulated switch firmware, against what a 9600-baud line
# can carry.
if(TARGET zevo_emulator_core)
  add_executable(emulator_bench ${CMAKE_CURRENT_SOURCE_DIR}/emulator_bench.cpp)
  target_link_libraries(emulator_bench PRIVATE zevo_emulator_core benchmark::benchmark)
else()
  message(STATUS "emulator_bench needs zevo_emulator_core (module emulator): not built")
endif()
