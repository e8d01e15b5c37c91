# The rotator program's parsers of outside input: the client's command stream and the
# controllers' replies.
zevo_fuzz_target(NAME rotator_command_fuzz
    SOURCES rotator/fuzz/command_fuzz.cpp
    LIBS zevo_rotator_core
    CORPUS rotator/fuzz/corpus/commands)
zevo_fuzz_target(NAME rotator_reply_fuzz
    SOURCES rotator/fuzz/reply_fuzz.cpp
    LIBS zevo_rotator_core
    CORPUS rotator/fuzz/corpus/replies)
