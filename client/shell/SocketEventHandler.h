// Public. The handler of one socket's events. Every socket of the client sends its events to the
// main window with identifier 100; the socket's client data is a token that names its handler
// here. A token is never reused and is removed when its socket is dropped, so an event that was
// already queued for a socket that is gone finds no handler and is dropped.
// User-interface thread only.
#pragma once

#include <cstdint>

class wxSocketEvent;

class SocketEventHandler {
public:
    virtual ~SocketEventHandler() = default;
    /// Base: logs "SocketEventHandler base - bug, event %p".
    virtual void OnSocketEvent(wxSocketEvent& event);

    /// Registers a handler for a new socket; the token goes into the socket's client data.
    static void* Register(SocketEventHandler* handler);
    /// Forgets a token; events that still carry it are dropped.
    static void Unregister(void* token);
    /// The handler a token names, or null once it is forgotten.
    static SocketEventHandler* Lookup(void* token);
    /// Delivers an event to the handler its client data names; false when it was dropped.
    static bool Deliver(wxSocketEvent& event);
};
