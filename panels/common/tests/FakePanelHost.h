// A recording PanelHost for the codec's tests: every call becomes one line of `calls`, every
// message box one entry of `messages`, every sent text one entry of `sent`.
#pragma once

#include <string>
#include <vector>

#include "panels/common/PanelHost.h"

class FakePanelHost : public PanelHost {
public:
    // One text per host call, in call order, e.g. "State 3 2 1 h 0" for id, tx, rx, highlight and
    // kind; tests compare it whole with ElementsAre.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::string> sent;
    // Copies of the added entries, kept because the unique_ptr parameter and its entry are
    // destroyed when AddEntry returns.
    std::vector<PanelEntry> entries;
    // What SendToServer reports; setting it false drives the codec's failed-send path, which tests
    // see as a message and a "Reconnect" call.
    bool sendOk = true;

    void ClearEntries() override {
        calls.push_back("Clear");
        entries.clear();
    }
    void AddEntry(std::unique_ptr<PanelEntry> entry) override {
        calls.push_back("Add " + std::to_string(entry->id));
        entries.push_back(*entry);
    }
    void LayOutButtons(int32_t lower, int32_t upper) override {
        calls.push_back("Layout " + std::to_string(lower) + " " + std::to_string(upper));
    }
    void UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool highlight,
                          int32_t kind) override {
        calls.push_back("State " + std::to_string(id) + " " + std::to_string(tx) + " " +
                        std::to_string(rx) + " " + (highlight ? "h" : "-") + " " +
                        std::to_string(kind));
    }
    void ShowTxRxNames(const OptionalText& tx, int32_t txId, int32_t rxId,
                       const OptionalText& rx) override {
        calls.push_back("Names " + tx.value_or("<none>") + "|" + rx.value_or("<none>") + " " +
                        std::to_string(txId) + " " + std::to_string(rxId));
    }
    void AddRotator(int32_t id, OptionalText shortName, OptionalText longName,
                    bool hasStop) override {
        calls.push_back("Rotator " + std::to_string(id) + " " + shortName.value_or("<none>") +
                        " " + longName.value_or("<none>") + (hasStop ? " stop" : ""));
    }
    void UpdateRotation(int32_t rotator, int32_t ccw, int32_t rotation, int32_t position) override {
        calls.push_back("Rotation " + std::to_string(rotator) + " " + std::to_string(ccw) + " " +
                        std::to_string(rotation) + " " + std::to_string(position));
    }
    void RequestReconnect() override { calls.push_back("Reconnect"); }
    // The text is recorded even when sendOk is false, so failed sends still appear in sent.
    bool SendToServer(const std::string& text) override {
        sent.push_back(text);
        return sendOk;
    }
    // Message boxes go to their own list, so calls holds only panel operations and both can be
    // checked separately.
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};
