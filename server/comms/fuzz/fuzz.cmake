# Bytes from a switch box through the switch's reply assembly and link state machine.
file(GLOB ZEVO_SWITCH_FUZZ_SOURCES CONFIGURE_DEPENDS RELATIVE ${ZEVO_ROOT}
     ${ZEVO_ROOT}/server/model/*.cpp ${ZEVO_ROOT}/server/engine/*.cpp ${ZEVO_ROOT}/server/comms/*.cpp
     ${ZEVO_ROOT}/json/*.cpp ${ZEVO_ROOT}/platform/*.cpp)
zevo_fuzz_target(NAME switch_reply_fuzz
    SOURCES server/comms/fuzz/switch_reply_fuzz.cpp server/testsupport/ConfigFixture.cpp ${ZEVO_SWITCH_FUZZ_SOURCES}
    CORPUS server/comms/fuzz/corpus
    RUNS 20000)
