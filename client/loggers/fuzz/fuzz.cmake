# The logger interfaces read the logging programs' datagrams and rigctld's replies: fuzz each
# reader, with interfaces that keep their state from one input to the next.
zevo_fuzz_target(NAME logger_datagram_fuzz
    SOURCES client/loggers/fuzz/logger_datagram_fuzz.cpp
            client/loggers/LoggerPlatform.cpp client/loggers/LoggerInterface.cpp
            client/loggers/UdpLoggerInterface.cpp client/loggers/N1mmInterface.cpp
            client/loggers/DxlogInterface.cpp client/loggers/WtInterface.cpp
            client/loggers/RigctldSource.cpp
            client/core/ClientLog.cpp client/core/SettingsStore.cpp client/core/Configurable.cpp
            client/core/ConfigManager.cpp client/core/Message.cpp client/core/Communicator.cpp
            client/core/CommunicationsManager.cpp client/core/KeptSettings.cpp
            json/Json.cpp json/JsonValue.cpp json/JsonLog.cpp json/JsonArena.cpp
    CORPUS client/loggers/fuzz/corpus)
