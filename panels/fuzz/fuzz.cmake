# The panel clients take every byte of their server connection: fuzz the codec with Tessel's and
# Twirl's cores behind it.
zevo_fuzz_target(NAME panels_codec_fuzz
    SOURCES panels/fuzz/panels_fuzz.cpp
    LIBS zevo_tessel_core zevo_twirl_core
    CORPUS panels/fuzz/corpus)
