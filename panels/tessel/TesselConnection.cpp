// TesselPanel's connection: the reconnection loop and the receive queue.
#include "panels/tessel/TesselPanel.h"

namespace {
// Used when the settings hold no address; OnConnect then also opens the server dialog before the
// first attempt.
constexpr const char* kDefaultAddress = "127.0.0.1";
}

// Built from the current m_server fields, so it follows what OnConnect last read or the dialog
// last changed; a base of "T" with station "2" and radio "1" gives "T - Station 2 Radio 1".
std::string TesselPanel::StationTitle() const {
    return m_titleBase + " - Station " + m_server.station + " Radio " + m_server.radio;
}

// The m_connected guard means repeated requests, such as an error followed by the close, post only
// one OnConnect; Start and OnServerCommand set m_connected first so that a post happens.
void TesselPanel::RequestReconnect() {
    if (!m_connected) return;
    m_connected = false;
    m_view.PostConnect();
}

void TesselPanel::OnConnect() {
    if (m_receiveBusy) {
        // The parser is in use further up the stack (a message box of the codec is open):
        // connect again once that data is done.
        m_connectAfterDrain = true;
        return;
    }
    // Address falls back to empty so that a missing key leads to the dialog; the other three fall
    // back to usable defaults.
    m_server.address = ReadServerSetting(m_settings, "", "Address");
    m_server.port = ReadServerSetting(m_settings, "12059", "Port");
    m_server.station = ReadServerSetting(m_settings, "1", "Station");
    m_server.radio = ReadServerSetting(m_settings, "1", "Radio");
    bool ask = false;
    // With a stored address the first pass connects straight away, and the dialog appears only
    // after a failure.
    if (m_server.address.empty()) {
        m_server.address = kDefaultAddress;
        ask = true;
    }
    ResetPanel();
    SetCaption(StationTitle() + " (Disconnected)");
    // A new connection starts with no half-parsed message: DrainReceiveQueue recreates the parser
    // on the first data, and blocks left from the old socket are dropped.
    m_jsonParser.reset();
    DropReceiveQueue();

    for (;;) {
        // Notifications stop before the old socket closes, so none arrive for it during the
        // dialog's nested event loop.
        m_view.WatchSocket(-1);
        m_connection.Close();
        if (ask) {
            ServerFields fields = m_server;
            if (!m_view.AskServer(fields)) {
                m_view.EndProgram();
                return;
            }
            const struct {
                std::string ServerFields::*field;
                const char* key;
            } kKeys[] = {{&ServerFields::address, "Address"},
                         {&ServerFields::port, "Port"},
                         {&ServerFields::station, "Station"},
                         {&ServerFields::radio, "Radio"}};
            for (const auto& k : kKeys) {
                if (fields.*k.field == m_server.*k.field) continue;
                m_server.*k.field = fields.*k.field;
                m_settings.Write("Server", k.key, m_server.*k.field);
            }
        }
        // Every later pass asks, so a failed connection always leads back to the dialog, or to the
        // end of the program on Cancel.
        ask = true;
        std::string error;
        if (!m_connection.Connect(m_server.address, TextNumber(m_server.port), error)) {
            ShowMessage(error);
            continue;
        }
        m_connectedTitle = StationTitle();
        SetCaption(m_connectedTitle);
        m_connected = true;
        m_view.WatchSocket(m_connection.Fd());
        // The watch starts before the Hello, which carries the numbers of the stored station and
        // radio texts.
        m_codec.SendHelloMessage(TextNumber(m_server.station), TextNumber(m_server.radio));
        return;
    }
}

void TesselPanel::DropReceiveQueue() { m_receiveQueue.clear(); }

void TesselPanel::OnSocketEvent(SocketEvent event) {
    if (event == SocketEvent::Error) {
        m_view.WatchSocket(-1);
        ShowMessage("Server communications error");
        RequestReconnect();
        return;
    }
    // Each notification becomes one block; a Closed event keeps count 0 and so becomes the
    // end-of-connection block directly.
    auto block = std::make_unique<ReceiveBlock>();
    if (event == SocketEvent::Readable) {
        block->count = m_connection.Receive(block->data, kBlockSize);
        if (block->count == CTCP::kWouldBlock) return;
    }
    if (block->count <= 0) {
        // Closed, or the read failed: no more notifications from this socket (it would stay
        // readable), the empty block ends the connection once the data before it is parsed.
        m_view.WatchSocket(-1);
        if (block->count < 0) ShowMessage("Unable to receive data from server");
        block->count = 0;
    }
    // Blocks are always queued so that a nested call arriving during parsing lands behind this one
    // and order is kept; while busy, the outer drain picks it up.
    m_receiveQueue.push_back(std::move(block));
    if (m_receiveBusy) return;
    DrainReceiveQueue();
}

// Each block is moved out of the deque before it is fed, because feeding can run a message box
// whose nested loop pushes new blocks onto the same deque.
void TesselPanel::DrainReceiveQueue() {
    m_receiveBusy = true;
    bool failed = false;
    while (!m_receiveQueue.empty()) {
        std::unique_ptr<ReceiveBlock> block = std::move(m_receiveQueue.front());
        m_receiveQueue.pop_front();
        // A zero count marks the closed connection: parsing stops there and everything after it is
        // dropped.
        failed = block->count == 0;
        if (!failed) {
            // The parser outlives single blocks so a message split over several reads continues;
            // JSON_MORE means it is waiting for the rest.
            if (!m_jsonParser) m_jsonParser = std::make_unique<Json>(JsonMode::Server);
            const int result = m_codec.Feed(*m_jsonParser, block->data,
                                            static_cast<std::size_t>(block->count));
            if (result != JSON_OK && result != JSON_MORE) {
                ShowMessage("Got bad message from server");
                failed = true;
            }
        }
        if (failed) {
            DropReceiveQueue();
            break;
        }
    }
    m_receiveBusy = false;
    // A connect deferred by OnConnect wins and is posted now that the parser is free; otherwise a
    // failure asks for a reconnect, which posts only if still connected.
    if (m_connectAfterDrain) {
        m_connectAfterDrain = false;
        m_view.PostConnect();
    } else if (failed) {
        RequestReconnect();
    }
}
