// The controller makes that "CONFIGURE" can name: one row per rotator type code with the
// line settings, the poll mode, the azimuths the controller takes and the class to create.
#pragma once

#include <memory>

class Rotator;
class RotatorHost;

enum class PollMode {
    None,         // the controller reports by itself, or cannot be asked
    Configured,   // every poll period from "CONFIGURE"
    Every5s,      // every 5000 ms whatever is configured
};

struct RotatorMake {
    int typeCode;
    const char* model;       // the server's model name
    int baud;
    PollMode poll;
    int minAzimuth;          // turn requests outside these are refused
    int maxAzimuth;
    std::unique_ptr<Rotator> (*create)(RotatorHost& host, const RotatorMake& make);
};

constexpr int kLowestTypeCode = 0;
constexpr int kHighestTypeCode = 12;

/// The row of a type code from kLowestTypeCode to kHighestTypeCode; null for any other.
const RotatorMake* FindMake(int typeCode);
