# The JSON parser against RapidJSON and nlohmann::json on the same inputs (both header-only,
# from rapidjson-dev and nlohmann-json3-dev).
include(CheckIncludeFileCXX)
check_include_file_cxx(rapidjson/document.h ZEVO_HAVE_RAPIDJSON)
check_include_file_cxx(nlohmann/json.hpp ZEVO_HAVE_NLOHMANN)
if(TARGET zevo_json AND ZEVO_HAVE_RAPIDJSON AND ZEVO_HAVE_NLOHMANN)
  add_executable(json_bench ${CMAKE_CURRENT_SOURCE_DIR}/json_bench.cpp)
  target_link_libraries(json_bench PRIVATE zevo_json benchmark::benchmark)
else()
  message(STATUS "json_bench needs zevo_json, rapidjson-dev and nlohmann-json3-dev: not built")
endif()
