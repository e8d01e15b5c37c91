# The configuration loader with every record reader and post-load check of the server core.
zevo_fuzz_target(NAME server_config_fuzz
    SOURCES server/model/fuzz/config_fuzz.cpp
    LIBS zevo_server_testsupport
    CORPUS server/model/fuzz/corpus
    RUNS 20000)
