# The panel clients take every byte of their server connection: fuzz the codec with Tessel's and
# Twirl's cores behind it.
zevo_fuzz_target(NAME panels_codec_fuzz
    SOURCES panels/fuzz/panels_fuzz.cpp
    LIBS zevo_tessel_core zevo_twirl_core
    CORPUS panels/fuzz/corpus)
# Tessel's settings file through the program's own store, and the server fields of the panels'
# server dialog.
zevo_fuzz_target(NAME panels_settings_fuzz
    SOURCES panels/fuzz/panels_settings_fuzz.cpp panels/tessel/app/WxIniStore.cpp
    LIBS zevo_tessel_core zevo_wx
    CORPUS panels/fuzz/corpus_settings
    RUNS 10000)
