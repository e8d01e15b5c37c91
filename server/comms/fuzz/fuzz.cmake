# N1MM Logger's RadioInfo datagrams as the server reads them.
zevo_fuzz_target(NAME server_n1mm_radioinfo_fuzz
    SOURCES server/comms/fuzz/N1MMRadioInfo_fuzz.cpp server/comms/N1MMRadioInfo.cpp
    CORPUS server/comms/fuzz/corpus
    RUNS 200000)

# The rotator link's reading of what ZEVO Rotator sends.
file(GLOB ZEVO_ROTATOR_LINK_FUZZ_SOURCES CONFIGURE_DEPENDS RELATIVE ${ZEVO_ROOT}
     ${ZEVO_ROOT}/server/model/*.cpp ${ZEVO_ROOT}/server/engine/*.cpp ${ZEVO_ROOT}/server/comms/*.cpp
     ${ZEVO_ROOT}/json/*.cpp ${ZEVO_ROOT}/platform/*.cpp)
zevo_fuzz_target(NAME server_rotator_link_fuzz
    SOURCES server/comms/fuzz/RotatorLink_fuzz.cpp server/testsupport/ConfigFixture.cpp ${ZEVO_ROTATOR_LINK_FUZZ_SOURCES}
    RUNS 50000)

# A PLIX client session: any bytes a client sends, cut anywhere.
zevo_fuzz_target(NAME server_plix_session_fuzz
    SOURCES server/comms/fuzz/PlixSession_fuzz.cpp server/testsupport/ConfigFixture.cpp ${ZEVO_ROTATOR_LINK_FUZZ_SOURCES}
    CORPUS server/comms/fuzz/plix_corpus
    RUNS 50000)
