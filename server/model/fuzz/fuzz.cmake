# The configuration loader with every record reader and post-load check of the server core.
file(GLOB ZEVO_CONFIG_FUZZ_SOURCES CONFIGURE_DEPENDS RELATIVE ${ZEVO_ROOT}
     ${ZEVO_ROOT}/server/model/*.cpp ${ZEVO_ROOT}/server/engine/*.cpp ${ZEVO_ROOT}/server/comms/*.cpp
     ${ZEVO_ROOT}/json/*.cpp ${ZEVO_ROOT}/platform/*.cpp)
zevo_fuzz_target(NAME server_config_fuzz
    SOURCES server/model/fuzz/config_fuzz.cpp server/testsupport/ConfigFixture.cpp ${ZEVO_CONFIG_FUZZ_SOURCES}
    CORPUS server/model/fuzz/corpus
    RUNS 20000)
