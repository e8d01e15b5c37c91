# The logger interfaces read the logging programs' datagrams and rigctld's replies: fuzz each
# reader, with interfaces that keep their state from one input to the next.
zevo_fuzz_target(NAME logger_datagram_fuzz
    SOURCES client/loggers/fuzz/logger_datagram_fuzz.cpp
    LIBS zevo_client_loggers
    CORPUS client/loggers/fuzz/corpus)
# The rigctld reply reader and its read loop, on a socket pair holding the input.
zevo_fuzz_target(NAME rigctld_reply_fuzz
    SOURCES client/loggers/fuzz/rigctld_reply_fuzz.cpp
    LIBS zevo_client_loggers
    CORPUS client/loggers/fuzz/corpus_rigctld
    RUNS 20000)
