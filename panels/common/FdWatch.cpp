/*
 * Binds one descriptor to a GLib unix-fd source that calls the static Dispatch, which forwards
 * each readiness to the stored handler as Readable or Error; Watch stops any earlier source first,
 * so each object has at most one live source.
 */
#include "panels/common/FdWatch.h"

#include <glib-unix.h>
#include <glib.h>

void FdWatch::Watch(int fd, Handler handler) {
    Stop();
    m_handler = std::move(handler);
    m_source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                             reinterpret_cast<GUnixFDSourceFunc>(&FdWatch::Dispatch), this);
}

void FdWatch::Stop() {
    if (m_source != 0) g_source_remove(m_source);
    m_source = 0;
}

int FdWatch::Dispatch(int, unsigned condition, void* self) {
    auto* watch = static_cast<FdWatch*>(self);
    GSource* current = g_main_current_source();
    // Skips the call when the running source was already removed, for example by Stop.
    if (current != nullptr && g_source_is_destroyed(current)) return G_SOURCE_REMOVE;
    // A copy: the handler may end this watch or start another one.
    Handler handler = watch->m_handler;
    handler((condition & G_IO_ERR) != 0 ? Event::Error : Event::Readable);
    return G_SOURCE_CONTINUE;
}
