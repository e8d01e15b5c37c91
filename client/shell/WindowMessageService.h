// Public. Window messages between programs, carried over D-Bus on the session bus.
//
// The client owns the bus name "org.zevo.Client" (a client started while another owns it waits
// in the bus's queue and takes the name over when that one ends) and exports every operator window as the object
// /org/zevo/Client/window/<id> (<id> = the window's configurable id; "i<index>", its place in the
// configuration, when the id is negative or already taken), listed by the standard
// org.freedesktop.DBus.ObjectManager at /org/zevo/Client. Each object has the interface
// org.zevo.Window: property Title (s); SendMessage(u message, u wParam, i lParam) -> (i result),
// answered before the call returns; PostMessage(u, u, i), which returns at once and is handled
// afterwards from the main loop. Message numbers are those of the window procedure (WM_APP =
// 32768); a window answers 0 where a default window procedure would.
//
// How a window plugs in: implement WindowMessageTarget (a plain function of message, wParam and
// lParam, testable without D-Bus, and the current title), call Add when the window is built,
// TitleChanged after every title change, and Remove before it is destroyed. Nothing else in the
// program knows about D-Bus. Without a session bus Start logs one line and every call here does
// nothing. GLib's main loop is the toolkit's, so calls arrive on the user-interface thread.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t WM_APP = 0x8000;

class WindowMessageTarget {
public:
    virtual ~WindowMessageTarget() = default;
    /// Handles one message; the result is what SendMessage answers.
    virtual int32_t WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) = 0;
    /// The window's current title (UTF-8).
    virtual std::string WindowTitle() const = 0;
};

class WindowMessageService {
public:
    static constexpr const char* kBusName = "org.zevo.Client";
    static constexpr const char* kRootPath = "/org/zevo/Client";
    static constexpr const char* kInterface = "org.zevo.Window";

    /// Connects to the session bus and asks for the bus name; false (with one log line) when
    /// there is no session bus. Idempotent.
    static bool Start();
    /// Unexports every window and lets the bus go.
    static void Stop();
    static bool Running();

    /// Exports the target; returns its object path ("" when the service is not running).
    static std::string Add(WindowMessageTarget* target, int id, int index);
    /// Exports the target at a path of the caller's choice; "" when the service is not running
    /// or the path cannot be exported (logged).
    static std::string AddAt(WindowMessageTarget* target, const std::string& path);
    /// Unexports the target; pending posted messages to it are dropped. Unknown targets are
    /// ignored.
    static void Remove(WindowMessageTarget* target);
    /// Tells the bus that the target's Title changed.
    static void TitleChanged(WindowMessageTarget* target);

    /// The object path of a window: by id, or by index when the id is negative or among `taken`.
    static std::string ObjectPath(int id, int index, const std::vector<std::string>& taken);
};
