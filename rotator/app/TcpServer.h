// TcpServer: the listening socket on TCP 13020 and the one client connection. It cuts the
// client's bytes into command lines (LineFramer) and writes replies and position reports.
// A new connection replaces the current client. User-interface thread only; its socket
// notifications reach the main window with identifiers 100 (listener) and 101 (client).
#pragma once

#include <wx/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rotator/LineFramer.h"

class TcpServer {
public:
    static constexpr int kPort = 13020;
    static constexpr int kListenId = 100;
    static constexpr int kClientId = 101;

    /// Starts listening; logs "Unable to set up network listener" when it cannot.
    explicit TcpServer(wxEvtHandler* owner);
    ~TcpServer();

    /// A connection request: closes the current client, accepts the new one.
    void OnListen();
    /// A client notification, with the client data of the socket it came from. Appends the
    /// complete command lines that arrived to lines; returns false when the connection was
    /// lost (the caller deletes the rotators). A notification of a connection that is no
    /// longer the client (replaced, or closed after a failed write) is ignored.
    bool OnServer(wxSocketNotify event, void* connection, std::vector<std::string>& lines);
    /// Sends text to the client; nothing without a client. A write the client does not take
    /// closes the connection ("Network write failed"), keeping the rotators.
    void Write(const std::string& text);

private:
    void CloseClient();

    wxEvtHandler* m_owner;
    wxSocketServer* m_listener = nullptr;
    wxSocketBase* m_client = nullptr;
    uintptr_t m_connection = 0;   // number of the current client, its sockets' client data
    LineFramer m_framer;
    wxString m_peer;
};
