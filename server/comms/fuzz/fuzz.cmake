# N1MM Logger's RadioInfo datagrams as the server reads them.
zevo_fuzz_target(NAME server_n1mm_radioinfo_fuzz
    SOURCES server/comms/fuzz/N1MMRadioInfo_fuzz.cpp
    LIBS zevo_server_comms
    CORPUS server/comms/fuzz/corpus
    RUNS 200000)

# The N1MM Logger listener's path from sender address to station, radio and frequency, into
# the antenna engine of the example station.
zevo_fuzz_target(NAME server_n1mm_listener_fuzz
    SOURCES server/comms/fuzz/N1MMListener_fuzz.cpp
    LIBS zevo_server_testsupport
    CORPUS server/comms/fuzz/n1mm_corpus
    RUNS 30000)
target_compile_definitions(server_n1mm_listener_fuzz PRIVATE
    ZEVO_EXAMPLE_STATION="${CMAKE_SOURCE_DIR}/examples/station.zevo")

# The rotator link's reading of what ZEVO Rotator sends.
zevo_fuzz_target(NAME server_rotator_link_fuzz
    SOURCES server/comms/fuzz/RotatorLink_fuzz.cpp
    LIBS zevo_server_testsupport
    CORPUS server/comms/fuzz/rotator_link_corpus
    RUNS 50000)

# A PLIX client session: any bytes a client sends, cut anywhere, against the example station
# (alternates, shared transmit antennas, systems, scenarios, functions). Inputs may reach past
# the 64 KiB message limit.
zevo_fuzz_target(NAME server_plix_session_fuzz
    SOURCES server/comms/fuzz/PlixSession_fuzz.cpp
    LIBS zevo_server_testsupport
    CORPUS server/comms/fuzz/plix_corpus
    MAX_LEN 140000
    RUNS 50000)
target_compile_definitions(server_plix_session_fuzz PRIVATE
    ZEVO_EXAMPLE_STATION="${CMAKE_SOURCE_DIR}/examples/station.zevo")

# Bytes from a switch box through the switch's reply assembly and link state machine.
zevo_fuzz_target(NAME switch_reply_fuzz
    SOURCES server/comms/fuzz/switch_reply_fuzz.cpp
    LIBS zevo_server_testsupport
    CORPUS server/comms/fuzz/corpus
    RUNS 20000)
