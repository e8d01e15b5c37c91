# The switch command interpreter of the emulated firmware.
zevo_fuzz_target(NAME emulator_firmware_fuzz
    SOURCES emulator/fuzz/CSwitchFirmware_fuzz.cpp
    LIBS zevo_emulator_core
    CORPUS emulator/fuzz/corpus
    RUNS 200000)
