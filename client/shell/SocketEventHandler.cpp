/*
 * Keeps a table from integer tokens to handlers and routes each socket event to the handler named
 * by its client data.
 */
#include "client/shell/SocketEventHandler.h"

#include <wx/log.h>
#include <wx/socket.h>

#include <map>

namespace {

std::map<uintptr_t, SocketEventHandler*>& Handlers() {
    // A function-local static, so the table exists before the first registration whatever order
    // statics are initialised in.
    static std::map<uintptr_t, SocketEventHandler*> handlers;
    return handlers;
}
// Starts at 1 and only counts up, so a token is never reused and null client data (token 0) never
// names a handler.
uintptr_t g_nextToken = 1;

}  // namespace

void SocketEventHandler::OnSocketEvent(wxSocketEvent& event) {
    wxLogMessage("SocketEventHandler base - bug, event %p", event.GetClientData());
}

void* SocketEventHandler::Register(SocketEventHandler* handler) {
    const uintptr_t token = g_nextToken++;
    Handlers()[token] = handler;
    return reinterpret_cast<void*>(token);
}

void SocketEventHandler::Unregister(void* token) {
    Handlers().erase(reinterpret_cast<uintptr_t>(token));
}

SocketEventHandler* SocketEventHandler::Lookup(void* token) {
    const auto it = Handlers().find(reinterpret_cast<uintptr_t>(token));
    return it == Handlers().end() ? nullptr : it->second;
}

bool SocketEventHandler::Deliver(wxSocketEvent& event) {
    const auto it = Handlers().find(reinterpret_cast<uintptr_t>(event.GetClientData()));
    if (it == Handlers().end()) return false;
    it->second->OnSocketEvent(event);
    return true;
}
