# The panel clients take every byte of their server connection: fuzz the codec with Tessel's and
# Twirl's cores behind it.
file(GLOB PANELS_FUZZ_JSON RELATIVE ${ZEVO_ROOT} CONFIGURE_DEPENDS ${ZEVO_ROOT}/json/*.cpp)
zevo_fuzz_target(NAME panels_codec_fuzz
    SOURCES panels/fuzz/panels_fuzz.cpp
            panels/common/PanelCodec.cpp panels/common/PanelText.cpp panels/common/CTCP.cpp
            panels/tessel/TesselSettings.cpp panels/tessel/RotatorState.cpp
            panels/tessel/TesselPanel.cpp panels/tessel/TesselConnection.cpp
            panels/twirl/TwirlCore.cpp
            ${PANELS_FUZZ_JSON}
    CORPUS panels/fuzz/corpus)
