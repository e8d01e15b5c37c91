// Public. Read notifications of one socket on the user-interface thread: the descriptor is
// watched by the toolkit's GLib main loop (also inside the nested loops of modal dialogs), and
// each readiness calls the handler there. No wx header; the panels' shells use it.
#pragma once

#include <functional>

class FdWatch {
public:
    enum class Event { Readable, Error };
    using Handler = std::function<void(Event)>;

    FdWatch() = default;
    ~FdWatch() { Stop(); }
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    /// Watches fd from now on (any earlier watch ends); the handler runs for each readiness.
    void Watch(int fd, Handler handler);
    /// Ends the watch; safe inside the handler.
    void Stop();

private:
    static int Dispatch(int fd, unsigned condition, void* self);
    unsigned m_source = 0;
    Handler m_handler;
};
