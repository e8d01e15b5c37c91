# The operator client reads the server's byte stream: fuzz the connection's parsing and the
# building of its messages, with the stream cut at a point the input chooses.
zevo_fuzz_target(NAME client_stream_fuzz
    SOURCES client/fuzz/client_stream_fuzz.cpp
    LIBS zevo_client_core
    CORPUS client/fuzz/corpus)
# A configuration file imported and read at start, through the program's own settings store.
zevo_fuzz_target(NAME client_settings_fuzz
    SOURCES client/fuzz/client_settings_fuzz.cpp client/app/WxSettings.cpp
    LIBS zevo_client_displays zevo_client_loggers zevo_wx
    CORPUS client/fuzz/corpus_settings
    RUNS 10000)
# Window messages on the handlers of configured operator windows.
zevo_fuzz_target(NAME window_message_fuzz
    SOURCES client/fuzz/window_message_fuzz.cpp
    LIBS zevo_client_displays GTest::gtest
    CORPUS client/fuzz/corpus_messages)
