# Long random runs of the antenna selection engine with the sharing invariant checked after
# every step (the short form runs in CI as server_engine_CAntennaList_Invariant_test).
if(TARGET zevo_server_testsupport)
  add_executable(engine_invariant ${CMAKE_CURRENT_SOURCE_DIR}/engine_invariant.cpp)
  target_link_libraries(engine_invariant PRIVATE zevo_server_testsupport)
else()
  message(STATUS "engine_invariant needs the server core (module server): not built")
endif()
