// Public. What the panel-client codec calls in its program: the panel operations that the
// server's messages lead to, the transmission of one message text, and the operator's message
// box. Tessel and Twirl each implement it; tests fake it. Called on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "panels/common/PanelEntry.h"

using OptionalText = std::optional<std::string>;

class PanelHost {
public:
    virtual ~PanelHost() = default;

    /// Frees every entry.
    virtual void ClearEntries() = 0;
    /// Appends an entry; the host owns it from now on.
    virtual void AddEntry(std::unique_ptr<PanelEntry> entry) = 0;
    /// Places the entries on the panel (Tessel only); -1 for a frequency the server left out.
    virtual void LayOutButtons(int32_t lower, int32_t upper) {}
    /// Stores the states of every entry of that kind and identifier.
    virtual void UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool highlight,
                                  int32_t kind) = 0;
    /// The names of the transmit and receive antennas, and their identifiers (-1 when absent;
    /// only Twirl reads them).
    virtual void ShowTxRxNames(const OptionalText& txName, int32_t txId, int32_t rxId,
                               const OptionalText& rxName) = 0;
    /// One element of "Rotators" (Tessel only).
    virtual void AddRotator(int32_t id, OptionalText shortName, OptionalText longName,
                            bool hasStop) {}
    /// A "Rotation" (Tessel only); absent values are 2147483647.
    virtual void UpdateRotation(int32_t rotator, int32_t ccwLimit, int32_t rotation,
                                int32_t position) {}
    /// Asks for a new connection after a failed send (Tessel only).
    virtual void RequestReconnect() {}

    /// Sends one message text on the server connection, every byte of it; false on failure.
    virtual bool SendToServer(const std::string& text) = 0;
    /// A modal message box with only an OK button; returns when the operator closed it.
    virtual void ShowMessage(const std::string& text) = 0;
};
