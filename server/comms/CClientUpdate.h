// Public. The work that the clients of one update share. Every client that shows a radio
// through the same layout matrix gets the same button grid, the same "Configuration" and the
// same "State" (all but the Sequence number, which is each session's own), so during one
// update each grid is built once and each message text once, on first use; the sessions take
// them from here. Built for one update and thrown away after it: what it holds is only valid
// while the records do not change.
//
// Worker thread only. Does not own the radios, layouts or the records the grids point to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/JsonWriter.h"
#include "server/comms/CClientCell.h"

class CLayout;
class CRadio;

/// A message text with its Sequence number left out at headLength: head + number + tail. The
/// text is shared with the writes that send it, which may outlive the update.
struct CSharedMessage {
    std::shared_ptr<const std::string> text;   // null until built
    size_t headLength = 0;
    std::string_view Head() const { return std::string_view(*text).substr(0, headLength); }
    std::string_view Tail() const { return std::string_view(*text).substr(headLength); }
};

/// One radio as one matrix of one layout shows it.
struct CClientView {
    CRadio* radio = nullptr;
    const CLayout* layout = nullptr;
    int matrix = -1;
    std::shared_ptr<const std::vector<CClientCell>> grid;
    CSharedMessage configuration;
    CSharedMessage state;
};

class CClientUpdate {
public:
    /// The view of the radio through the layout's matrix; its grid is built on the first call.
    CClientView& Find(CRadio& radio, const CLayout& layout, int matrix);

    /// The text of a message with its Sequence left out: the writer gets the message's
    /// parameters to write.
    template <class WriteParameters>
    void Build(CSharedMessage& message, const char* name, WriteParameters write) {
        if (message.text) return;
        BeginMessage(name);
        const size_t sequenceAt = m_writer.GetText().size() - 1;   // the "0" just written
        m_writer.AddInt("Version", 1);
        m_writer.BeginNamedObject("Parameters");
        write(m_writer);
        m_writer.EndObject();
        m_writer.EndObject();
        std::string text = m_writer.GetText();
        text.erase(sequenceAt, 1);
        message.text = std::make_shared<const std::string>(std::move(text));
        message.headLength = sequenceAt;
    }

    /// The grid of the radio through the layout's matrix: the layout's rows times columns
    /// cells, row-major, with the availability and band limits of each antenna button and the
    /// state of each function button.
    static std::vector<CClientCell> BuildGrid(CRadio& radio, const CLayout& layout, int matrix);

private:
    void BeginMessage(const char* name);

    std::map<std::tuple<const CRadio*, const CLayout*, int>, CClientView> m_views;
    JsonWriter m_writer;
};
