# The operator client reads the server's byte stream: fuzz the connection's parsing and the
# building of its messages, with the stream cut at a point the input chooses.
zevo_fuzz_target(NAME client_stream_fuzz
    SOURCES client/fuzz/client_stream_fuzz.cpp
    LIBS zevo_client_core
    CORPUS client/fuzz/corpus)
