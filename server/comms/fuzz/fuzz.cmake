# N1MM Logger's RadioInfo datagrams as the server reads them.
zevo_fuzz_target(NAME server_n1mm_radioinfo_fuzz
    SOURCES server/comms/fuzz/N1MMRadioInfo_fuzz.cpp server/comms/N1MMRadioInfo.cpp
    CORPUS server/comms/fuzz/corpus
    RUNS 200000)

# The rotator link's reading of what ZEVO Rotator sends.
zevo_fuzz_target(NAME server_rotator_link_fuzz
    SOURCES server/comms/fuzz/RotatorLink_fuzz.cpp
    LIBS zevo_server_fuzzcore
    RUNS 50000)

# A PLIX client session: any bytes a client sends, cut anywhere.
zevo_fuzz_target(NAME server_plix_session_fuzz
    SOURCES server/comms/fuzz/PlixSession_fuzz.cpp
    LIBS zevo_server_fuzzcore
    CORPUS server/comms/fuzz/plix_corpus
    RUNS 50000)

# Bytes from a switch box through the switch's reply assembly and link state machine.
zevo_fuzz_target(NAME switch_reply_fuzz
    SOURCES server/comms/fuzz/switch_reply_fuzz.cpp
    LIBS zevo_server_fuzzcore
    CORPUS server/comms/fuzz/corpus
    RUNS 20000)
