# The operator client reads the server's byte stream: fuzz the connection's parsing and the
# building of its messages, with the stream cut at a point the input chooses.
zevo_fuzz_target(NAME client_stream_fuzz
    SOURCES client/fuzz/client_stream_fuzz.cpp
            client/core/ClientLog.cpp client/core/SettingsStore.cpp client/core/Configurable.cpp
            client/core/ConfigManager.cpp client/core/Message.cpp client/core/Communicator.cpp
            client/core/CommunicationsManager.cpp
            json/Json.cpp json/JsonValue.cpp json/JsonLog.cpp json/JsonArena.cpp
    CORPUS client/fuzz/corpus)
