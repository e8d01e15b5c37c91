# N1MM Logger's RadioInfo datagrams as the server reads them.
zevo_fuzz_target(NAME server_n1mm_radioinfo_fuzz
    SOURCES server/comms/fuzz/N1MMRadioInfo_fuzz.cpp server/comms/N1MMRadioInfo.cpp
    CORPUS server/comms/fuzz/corpus
    RUNS 200000)
