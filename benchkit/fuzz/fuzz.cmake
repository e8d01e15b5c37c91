# Benchkit's parsers of outside input: the switch's replies and Intel HEX files.
zevo_fuzz_target(NAME benchkit_reply_fuzz
    SOURCES benchkit/fuzz/ParseReply_fuzz.cpp
    LIBS zevo_benchkit_core
    CORPUS benchkit/fuzz/replies)
zevo_fuzz_target(NAME benchkit_hex_fuzz
    SOURCES benchkit/fuzz/ReadHex_fuzz.cpp
    LIBS zevo_benchkit_core
    CORPUS benchkit/fuzz/hex)
