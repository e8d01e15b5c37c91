# Benchkit's parsers of outside input: the switch's replies and Intel HEX files.
set(BENCHKIT_FUZZ_CORE benchkit/CSwitchLink.cpp benchkit/CLogList.cpp benchkit/SwitchTables.cpp
    benchkit/CFirmwareLoader.cpp platform/SerialPort.cpp platform/PortName.cpp platform/SystemError.cpp)
zevo_fuzz_target(NAME benchkit_reply_fuzz
    SOURCES benchkit/fuzz/ParseReply_fuzz.cpp ${BENCHKIT_FUZZ_CORE}
    LIBS pthread
    CORPUS benchkit/fuzz/replies)
zevo_fuzz_target(NAME benchkit_hex_fuzz
    SOURCES benchkit/fuzz/ReadHex_fuzz.cpp ${BENCHKIT_FUZZ_CORE}
    LIBS pthread
    CORPUS benchkit/fuzz/hex)
