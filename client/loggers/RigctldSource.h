// Public. The rig links of the program: one TCP connection per rig to a hamlib rigctld, which
// answers the command "f" with the rig's frequency in Hz on a line of its own. Every wait on
// the daemon is bounded (kWaitMs), so a daemon that stops answering costs at most that long.
// User-interface thread only.
#pragma once

#include <string>

#include "client/loggers/RigSource.h"

class RigctldSource : public RigSource {
public:
    static constexpr int kWaitMs = 300;

    /// Each address is "host:port".
    RigctldSource(const std::string& rig1, const std::string& rig2);
    ~RigctldSource() override;

    bool Connect(int index) override;
    bool ReadFrequency(int index, int64_t& hz) override;
    void DisconnectAll() override;

    /// Reads a reply line of rigctld to "f": digits (Hz), optionally a fraction; false for
    /// anything else (an error report such as "RPRT -1").
    static bool ParseFrequency(const std::string& line, int64_t& hz);

private:
    struct Rig {
        std::string address;
        int fd = -1;
        std::string lastBadReply;   // logged once until it changes
        bool addressLogged = false;  // an unusable address is logged once
    };
    void Close(Rig& rig);
    bool Open(Rig& rig);
    /// Sends "f" and reads the reply line; false on any failure.
    bool Ask(Rig& rig, int64_t& hz);

    Rig m_rigs[2];
};
