// Public. The radios' frequencies as a shared rig-control program reports them: one rig per
// index (0 and 1). The program's backend talks to one hamlib rigctld per rig (RigctldSource);
// tests use a fake. No call waits on a rig: a source that talks to slow peers does so on threads
// of its own and answers from what they found. User-interface thread only.
#pragma once

#include <cstdint>

class RigSource {
public:
    virtual ~RigSource() = default;
    /// Opens the link to a rig (or goes on opening it) and checks that it answers; true once it
    /// does.
    virtual bool Connect(int index) = 0;
    /// Reads a rig's frequency in Hz; false when the rig does not answer (the link is then
    /// closed).
    virtual bool ReadFrequency(int index, int64_t& hz) = 0;
    /// Closes the links to every rig.
    virtual void DisconnectAll() = 0;
};
