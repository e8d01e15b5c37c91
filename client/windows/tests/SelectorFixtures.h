// Configurations, states and a recording sink for the antenna selector's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/core/Message.h"
#include "client/windows/SelectorGrid.h"

namespace selectortest {

// Kind 0 marks an antenna item (Function uses 1); the long name is the short name followed by "
// long".
inline ConfigurationItem Antenna(int id, const char* name, int row, int column,
                                 bool additive = false) {
    ConfigurationItem item;
    item.kind = 0;
    item.id = id;
    item.shortName = name;
    item.longName = std::string(name) + " long";
    item.row = row;
    item.column = column;
    item.additive = additive;
    return item;
}

// Kind 1 marks a function; its long name stays empty.
inline ConfigurationItem Function(int id, const char* name, int row, int column,
                                  bool momentary = false, bool alternate = false) {
    ConfigurationItem item;
    item.kind = 1;
    item.id = id;
    item.shortName = name;
    item.row = row;
    item.column = column;
    item.momentary = momentary;
    item.alternate = alternate;
    return item;
}

// Releases instead of deleting, so a Held gives back the one reference that NewConfiguration took.
struct ConfigurationPtr {
    void operator()(Message* m) const { m->Release(); }
};
using Held = std::unique_ptr<MessageConfiguration, ConfigurationPtr>;

// Returns the message with one reference taken by AddRef. The caller releases it, directly or
// through Held, and must keep it while a grid shows its items.
inline MessageConfiguration* NewConfiguration(int station, int radio, int lower, int upper,
                                              std::vector<ConfigurationItem> antennas,
                                              std::vector<ConfigurationItem> functions = {}) {
    auto* c = new MessageConfiguration(nullptr);
    c->AddRef();
    c->station = station;
    c->radio = radio;
    c->lowerFrequency = lower;
    c->upperFrequency = upper;
    c->antennas = std::move(antennas);
    c->functions = std::move(functions);
    return c;
}

// Same reference rule as NewConfiguration. By default both directions name antenna 1, with the
// names Tx and Rx.
inline MessageState* NewState(int station, int radio, std::vector<StateAntenna> antennas,
                              std::vector<StateFunction> functions = {}, int txId = 1,
                              int rxId = 1, const char* txName = "Tx", const char* rxName = "Rx") {
    auto* s = new MessageState(nullptr);
    s->AddRef();
    s->station = station;
    s->radio = radio;
    s->antennas = std::move(antennas);
    s->functions = std::move(functions);
    s->txId = txId;
    s->rxId = rxId;
    s->txLongName = txName;
    s->rxLongName = rxName;
    return s;
}

/// Records every call as a short text: "A id tx rx" (a plain click with " click"), "F id state",
/// "R".
class RecordingSink : public SelectorSink {
public:
    // Station and radio are written as "s/r", so the fixtures' station 1 and radio 2 give entries
    // such as "A 1/2 7 0 1".
    void SendAntenna(int station, int radio, int id, int tx, int rx) override {
        calls.push_back("A " + std::to_string(station) + "/" + std::to_string(radio) + " " +
                        std::to_string(id) + " " + std::to_string(tx) + " " + std::to_string(rx));
    }
    // Recorded as SendAntenna with rx 0 plus the " click" mark, so a test can tell a plain click
    // from an ordinary code.
    void SendPlainClick(int station, int radio, int id, int tx) override {
        SendAntenna(station, radio, id, tx, 0);
        calls.back() += " click";
    }
    void SendFunction(int station, int radio, int id, int state) override {
        calls.push_back("F " + std::to_string(station) + "/" + std::to_string(radio) + " " +
                        std::to_string(id) + " " + std::to_string(state));
    }
    void ReturnToLogger() override { calls.push_back("R"); }
    // Swaps the list out and leaves calls empty, so each check sees only the calls made since the
    // previous Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

}  // namespace selectortest
