# The rotator program's parsers of outside input: the client's command stream and the
# controllers' replies.
set(ROTATOR_FUZZ_CORE
    rotator/TextFields.cpp rotator/LineFramer.cpp rotator/Rotator.cpp rotator/RotatorMakes.cpp
    rotator/RotatorMgr.cpp rotator/drivers/LineRotator.cpp rotator/drivers/Rotator_AlfaSpid.cpp
    rotator/drivers/Rotator_DCU1.cpp rotator/drivers/Rotator_ProsistelD.cpp
    rotator/drivers/Rotator_RC2800PA.cpp rotator/drivers/Rotator_RC2800PX.cpp
    rotator/drivers/Rotator_RotorEZ.cpp rotator/drivers/Rotator_Yaesu.cpp
    platform/SystemError.cpp)
zevo_fuzz_target(NAME rotator_command_fuzz
    SOURCES rotator/fuzz/command_fuzz.cpp ${ROTATOR_FUZZ_CORE}
    CORPUS rotator/fuzz/corpus/commands)
zevo_fuzz_target(NAME rotator_reply_fuzz
    SOURCES rotator/fuzz/reply_fuzz.cpp ${ROTATOR_FUZZ_CORE}
    CORPUS rotator/fuzz/corpus/replies)
