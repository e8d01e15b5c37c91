/*
 * Exports message targets as D-Bus objects on the session bus and routes calls on those objects to
 * the targets. One State, created on first use, holds the connection, the parsed introspection
 * data, the registration ids and one Entry per exported target; Start fills it, Add, AddAt and
 * Remove change the entries, and Stop empties it. Each registration carries a serial number
 * instead of the target pointer, and every call, property read and posted message looks up its
 * entry by that serial, so anything arriving after Remove finds nothing.
 */
#include "client/shell/WindowMessageService.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "client/core/ClientLog.h"

namespace {

// Parsed once by Start. GDBus checks each incoming call's method name and argument types against
// this data before any handler runs.
const char kIntrospection[] =
    "<node>"
    "  <interface name='org.freedesktop.DBus.ObjectManager'>"
    "    <method name='GetManagedObjects'>"
    "      <arg type='a{oa{sa{sv}}}' name='objects' direction='out'/>"
    "    </method>"
    "    <signal name='InterfacesAdded'>"
    "      <arg type='o' name='object'/><arg type='a{sa{sv}}' name='interfaces'/>"
    "    </signal>"
    "    <signal name='InterfacesRemoved'>"
    "      <arg type='o' name='object'/><arg type='as' name='interfaces'/>"
    "    </signal>"
    "  </interface>"
    "  <interface name='org.zevo.Window'>"
    "    <property name='Title' type='s' access='read'/>"
    "    <method name='SendMessage'>"
    "      <arg type='u' name='message' direction='in'/>"
    "      <arg type='u' name='wParam' direction='in'/>"
    "      <arg type='i' name='lParam' direction='in'/>"
    "      <arg type='i' name='result' direction='out'/>"
    "    </method>"
    "    <method name='PostMessage'>"
    "      <arg type='u' name='message' direction='in'/>"
    "      <arg type='u' name='wParam' direction='in'/>"
    "      <arg type='i' name='lParam' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// The empty list of invalidated property names for PropertiesChanged, because the new Title is
// sent along with its value.
const gchar* const kNoNames[] = {nullptr};

// One exported target. registration is GDBus's id for the object and is needed to unregister it;
// serial is never 0, since nextSerial starts at 1.
struct Entry {
    WindowMessageTarget* target;
    std::string path;
    guint registration = 0;
    uint64_t serial = 0;
};

// A copy of one PostMessage call, kept for later delivery; the idle callback owns and frees it.
struct Posted {
    uint64_t serial;
    uint32_t message, wParam;
    int32_t lParam;
};

struct State {
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint managerRegistration = 0;
    guint nameOwner = 0;
    bool nameWaiting = false;   // another client owned the name when it was asked for
    // Set by the first Start and kept by Stop, so the bus is tried at most once per process.
    bool triedStart = false;
    uint64_t nextSerial = 1;
    std::vector<std::unique_ptr<Entry>> entries;
};

State& S() {
    static State state;
    return state;
}

GDBusInterfaceInfo* WindowInterface() {
    return g_dbus_node_info_lookup_interface(S().node, WindowMessageService::kInterface);
}

Entry* FindBySerial(uint64_t serial) {
    for (auto& e : S().entries) {
        if (e->serial == serial) return e.get();
    }
    return nullptr;
}

Entry* FindByTarget(WindowMessageTarget* target) {
    for (auto& e : S().entries) {
        if (e->target == target) return e.get();
    }
    return nullptr;
}

// Returns a floating string, which the builder or GDBus call that receives it takes over.
GVariant* TitleVariant(const Entry& e) {
    return g_variant_new_string(e.target->WindowTitle().c_str());
}

// a{sa{sv}}: the window interface with its properties.
GVariant* InterfacesOf(const Entry& e) {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "Title", TitleVariant(e));
    GVariantBuilder ifaces;
    g_variant_builder_init(&ifaces, G_VARIANT_TYPE("a{sa{sv}}"));
    // Passing the builder by pointer ends it into the inner a{sv}. The result is floating, and
    // callers embed it with the @ format, which takes it over.
    g_variant_builder_add(&ifaces, "{sa{sv}}", WindowMessageService::kInterface, &props);
    return g_variant_builder_end(&ifaces);
}

// A null destination broadcasts the signal; it is sent from the root path, where the manager
// object is registered.
void EmitManager(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(S().bus, nullptr, WindowMessageService::kRootPath,
                                  "org.freedesktop.DBus.ObjectManager", signal, parameters,
                                  nullptr);
}

gboolean DeliverPosted(gpointer data) {
    // Taking ownership first means the copy is freed even when its window is gone.
    std::unique_ptr<Posted> p(static_cast<Posted*>(data));
    // The lookup is by serial, so a window removed between the post and this callback receives
    // nothing.
    if (Entry* e = FindBySerial(p->serial)) e->target->WindowMessage(p->message, p->wParam, p->lParam);
    return G_SOURCE_REMOVE;
}

void WindowMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer data) {
    const uint64_t serial = reinterpret_cast<uintptr_t>(data);
    guint32 message = 0, wParam = 0;
    gint32 lParam = 0;
    // Both methods take (uui), and GDBus has already checked the signature.
    g_variant_get(parameters, "(uui)", &message, &wParam, &lParam);
    Entry* e = FindBySerial(serial);
    if (!e) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.zevo.Window.Error.Gone",
                                                   "The window is gone");
        return;
    }
    // Only the two declared methods reach this handler, so anything that is not SendMessage is
    // PostMessage.
    if (g_strcmp0(method, "SendMessage") == 0) {
        const int32_t result = e->target->WindowMessage(message, wParam, lParam);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", result));
    } else {
        // Replies with an empty answer before delivery, so the caller never waits; the message
        // itself runs later from an idle callback.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        g_idle_add(&DeliverPosted, new Posted{serial, message, wParam, lParam});
    }
}

GVariant* WindowProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* property, GError** error, gpointer data) {
    Entry* e = FindBySerial(reinterpret_cast<uintptr_t>(data));
    // Title is the only property, and an object whose entry is gone answers as if it had none.
    if (!e || g_strcmp0(property, "Title") != 0) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
        return nullptr;
    }
    return TitleVariant(*e);
}

void ManagerMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant*, GDBusMethodInvocation* invocation, gpointer) {
    GVariantBuilder objects;
    g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
    // Adds one path-to-interfaces pair per entry; with no entries, the answer is an empty
    // dictionary.
    for (const auto& e : S().entries) {
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", e->path.c_str(), InterfacesOf(*e));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{oa{sa{sv}}})", &objects));
}

// There is no set-property handler, so Title can only be read; the manager object has no
// properties.
const GDBusInterfaceVTable kWindowVTable = {&WindowMethod, &WindowProperty, nullptr, {}};
const GDBusInterfaceVTable kManagerVTable = {&ManagerMethod, nullptr, nullptr, {}};

// The name is asked for in the bus's queue: while another client owns it, this one waits, and
// takes it over when that client ends.
void NameLost(GDBusConnection* bus, const gchar* name, gpointer) {
    if (!bus) return;   // the connection itself went away; nothing more to say
    // Set only when the connection is still alive, meaning another client holds the name.
    S().nameWaiting = true;
    ClientLog(CLIENT_LOG_MESSAGE,
              "Another client owns %s on the session bus; window messages reach this client's "
              "windows only under its unique name %s until that client ends",
              name, g_dbus_connection_get_unique_name(bus));
}

void NameAcquired(GDBusConnection*, const gchar* name, gpointer) {
    // Only a takeover after waiting is logged; the first, ordinary acquisition stays silent.
    if (!S().nameWaiting) return;
    S().nameWaiting = false;
    ClientLog(CLIENT_LOG_MESSAGE, "This client now owns %s on the session bus", name);
}

// A session bus that is there: named by the environment, or the per-user bus socket. Nothing
// is started on demand, so a client without a bus never launches one.
bool SessionBusExpected() {
    // An empty variable counts as unset and falls through to the runtime-directory check.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    // With XDG_RUNTIME_DIR set to dir, a bus is expected only when dir/bus exists and is a socket;
    // a plain file there does not count.
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool WindowMessageService::Start() {
    State& s = S();
    if (s.bus) return true;
    // Only one attempt per process, so a missing bus is logged only once.
    if (s.triedStart) return false;
    s.triedStart = true;
    if (!SessionBusExpected()) {
        ClientLog(CLIENT_LOG_MESSAGE, "No session bus: window messages are not available");
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        ClientLog(CLIENT_LOG_MESSAGE, "No session bus: window messages are not available (%s)",
                  error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return false;
    }
    // Without this, GLib ends the whole process when the session bus connection closes.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    s.bus = bus;
    s.node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The manager object is registered before the name is requested, so a peer that sees the name
    // can list the windows at once.
    s.managerRegistration = g_dbus_connection_register_object(
        bus, kRootPath,
        g_dbus_node_info_lookup_interface(s.node, "org.freedesktop.DBus.ObjectManager"),
        &kManagerVTable, nullptr, nullptr, nullptr);
    // Name ownership is settled asynchronously: Start returns true now, and NameAcquired or
    // NameLost reports the outcome later from the main loop.
    s.nameOwner = g_bus_own_name_on_connection(bus, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
                                               &NameAcquired, &NameLost, nullptr, nullptr);
    return true;
}

void WindowMessageService::Stop() {
    State& s = S();
    if (!s.bus) return;
    while (!s.entries.empty()) Remove(s.entries.back()->target);
    if (s.nameOwner) g_bus_unown_name(s.nameOwner);
    if (s.managerRegistration) g_dbus_connection_unregister_object(s.bus, s.managerRegistration);
    // Flushing sends the queued InterfacesRemoved signals before the connection is released.
    g_dbus_connection_flush_sync(s.bus, nullptr, nullptr);
    g_object_unref(s.bus);
    g_dbus_node_info_unref(s.node);
    // The reset clears every id and counter; triedStart is then set again so that Start does not
    // reconnect.
    s = State{};
    s.triedStart = true;
}

bool WindowMessageService::Running() { return S().bus != nullptr; }

std::string WindowMessageService::ObjectPath(int id, int index,
                                             const std::vector<std::string>& taken) {
    const std::string base = std::string(kRootPath) + "/window/";
    if (id >= 0) {
        const std::string byId = base + std::to_string(id);
        if (std::find(taken.begin(), taken.end(), byId) == taken.end()) return byId;
    }
    // With id 7, .../window/7 already taken and index 3, the result is .../window/i3. The i prefix
    // keeps index paths apart from numeric id paths, and a negative index becomes 0.
    return base + "i" + std::to_string(std::max(0, index));
}

std::string WindowMessageService::Add(WindowMessageTarget* target, int id, int index) {
    State& s = S();
    if (!s.bus || !target) return "";
    // Removing first lets a target be added again: its old path no longer counts as taken, and it
    // never has two entries.
    Remove(target);
    std::vector<std::string> taken;
    for (const auto& e : s.entries) taken.push_back(e->path);
    const std::string path = ObjectPath(id, index, taken);
    // Compares the last path segment with the id's text. Id 7 at .../window/7 matches, while a
    // fallback such as i3 never matches, so every fallback is logged.
    if (path.compare(path.rfind('/') + 1, std::string::npos, std::to_string(id)) != 0) {
        ClientLog(CLIENT_LOG_MESSAGE,
                  "Window id %d is negative or repeated: its window messages go to %s", id,
                  path.c_str());
    }
    return AddAt(target, path);
}

std::string WindowMessageService::AddAt(WindowMessageTarget* target, const std::string& path) {
    State& s = S();
    if (!s.bus || !target) return "";
    // Re-adding a target replaces its entry; if the new export fails, the target is left
    // unexported.
    Remove(target);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->path = path;
    entry->serial = s.nextSerial++;
    GError* error = nullptr;
    // The serial, cast to a pointer, is the user data every handler receives; no free function is
    // needed because nothing is allocated.
    entry->registration = g_dbus_connection_register_object(
        s.bus, path.c_str(), WindowInterface(), &kWindowVTable,
        reinterpret_cast<gpointer>(static_cast<uintptr_t>(entry->serial)), nullptr, &error);
    // GDBus refuses, for example, a path that is already exported on this connection.
    if (!entry->registration) {
        ClientLog(CLIENT_LOG_MESSAGE, "Cannot export window %s for window messages: %s",
                  path.c_str(), error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return "";
    }
    EmitManager("InterfacesAdded", g_variant_new("(o@a{sa{sv}})", path.c_str(),
                                                 InterfacesOf(*entry)));
    s.entries.push_back(std::move(entry));
    return path;
}

void WindowMessageService::Remove(WindowMessageTarget* target) {
    State& s = S();
    // No bus check is needed here: entries exist only while connected, since AddAt refuses without
    // a bus and Stop empties the list before letting the bus go.
    Entry* e = FindByTarget(target);
    if (!e) return;
    g_dbus_connection_unregister_object(s.bus, e->registration);
    const gchar* interfaces[] = {kInterface, nullptr};
    EmitManager("InterfacesRemoved",
                g_variant_new("(o^as)", e->path.c_str(), interfaces));
    // Erasing destroys the entry, so e is not used after this line; a posted message still queued
    // for it no longer finds its serial.
    s.entries.erase(std::find_if(s.entries.begin(), s.entries.end(),
                                 [e](const auto& p) { return p.get() == e; }));
}

void WindowMessageService::TitleChanged(WindowMessageTarget* target) {
    Entry* e = FindByTarget(target);
    if (!e) return;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", "Title", TitleVariant(*e));
    // Sends the standard PropertiesChanged signal from the window's own path with the new Title
    // value, so listeners need no extra read.
    g_dbus_connection_emit_signal(
        S().bus, nullptr, e->path.c_str(), "org.freedesktop.DBus.Properties",
        "PropertiesChanged",
        g_variant_new("(sa{sv}^as)", kInterface, &changed, kNoNames), nullptr);
}
