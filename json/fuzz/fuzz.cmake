# The streaming JSON parser takes bytes from clients, from the server and from configuration
# files: fuzz it in both forms and through the file reader.
zevo_fuzz_target(NAME json_parser_fuzz
    SOURCES json/fuzz/json_fuzz.cpp
    LIBS zevo_json
    CORPUS json/fuzz/corpus)
