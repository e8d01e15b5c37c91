# Loading a large generated station from file to ready (every section read, every post-load
# step run), against parsing the same text with RapidJSON alone.
include(CheckIncludeFileCXX)
check_include_file_cxx(rapidjson/document.h ZEVO_HAVE_RAPIDJSON_FOR_LOAD)
if(TARGET zevo_server_testsupport AND ZEVO_HAVE_RAPIDJSON_FOR_LOAD)
  add_executable(server_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/server_load_bench.cpp)
  target_link_libraries(server_load_bench PRIVATE zevo_server_testsupport benchmark::benchmark)
else()
  message(STATUS "server_load_bench needs the server core (module server) and rapidjson-dev: not built")
endif()
