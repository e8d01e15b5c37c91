// In-process GUI tests of the operator client: the main window with its menus, geometry and
// settings file, the configuration tree dialog, the network and manual-entry dialogs, export and
// import, and the no-focus frames. Modal dialogs are answered from the event loop they run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "client/app/ClientFactory.h"
#include "client/app/ClientLogTarget.h"
#include "client/app/ConfigDialog.h"
#include "client/app/MainWindow.h"
#include "client/app/ManualEntry.h"
#include "client/app/NetworkDialog.h"
#include "client/shell/GtkFunction.h"
#include "client/shell/SimpleSettingsDialog.h"
#include "client/shell/SocketEventHandler.h"
#include "client/windows/AntSelectorDialog.h"
#include "client/windows/ButtonConfigDialog.h"
#include "client/windows/OperatorWindow.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Configurable.h"
#include "client/tests/WxTestSupport.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using wxtest::Answer;
using wxtest::ModalDialog;
using wxtest::Pump;
using wxtest::PumpUntil;

// Passed to Answer callbacks: ending the modal loop with this code is what makes the dialog's
// ShowModal return it to the code under test.
void EndWith(wxDialog* d, int code) { d->EndModal(code); }

// Reads the whole file in binary mode, so settings files are compared byte for byte with their
// line endings. A file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Registers the display environment while the test binary loads, before any test runs; the pointer
// is kept only so the call happens at static initialisation.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new wxtest::Environment);

// A settings folder of its own, the store opened on it, and a main window when asked.
class ClientGui : public ::testing::Test {
protected:
    // HOME and XDG_CONFIG_HOME both point into the temporary folder, so the store reads and writes
    // dir/cfg/tolv_zc.ini and never the user's own file. The two static flags are reset because
    // tests such as the no-mouse-focus ones change them and statics outlive a test.
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        setenv("HOME", dir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
        ConfigManager::NoMouseFocus = false;
        ConfigManager::FreezeWindows = false;
    }
    // The window is closed before the store is deleted, as in Exit; CloseWindow returns at once
    // when Exit already ran.
    void TearDown() override {
        CloseWindow();
        ConfigManager::DeleteSettings();
    }
    // The same file OpenWindow writes and Exit reads back.
    std::string SettingsPath() { return dir.File("cfg/tolv_zc.ini"); }
    // The settings are written before Initialize so the store starts from them; an empty string
    // gives a first start with no stored windows.
    void OpenWindow(const std::string& settings) {
        dir.Write("cfg/tolv_zc.ini", settings);
        ConfigManager::Initialize();
        window = new MainWindow();
        window->Show();
        // Let the window manager map and place it before a test moves or sizes it.
        PumpUntil([&] { return window->IsShownOnScreen(); });
        // After the window is on screen, ten short rounds of about 10 ms each let late placement
        // and size events arrive before the test reads geometry.
        for (int i = 0; i < 10; ++i) {
            Pump(1);
            usleep(10000);
        }
    }
    void CloseWindow() {
        if (!window) return;
        // The program's close ends in the toolkit's deferred deletion; here it is done at once.
        delete window;
        window = nullptr;
        // Handles the events left behind by the destruction, so none reach a deleted window in the
        // next test.
        Pump();
    }
    // Closes the window and writes the store to the file, as the program's exit does.
    std::string Exit() {
        CloseWindow();
        ConfigManager::DeleteSettings();
        return ReadFile(SettingsPath());
    }
    // Sends a menu event straight through the window's handlers, with no menu click. For check
    // items the tests set the item's check mark first, as a click would.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    std::string Log() { return std::string(window->LogPane()->GetValue().utf8_str()); }
    // Types of the live objects in store order; empty when the store has no list at all.
    std::vector<int> LiveTypes() {
        std::vector<int> types;
        if (ConfigManager::Configurables) {
            for (const auto& c : *ConfigManager::Configurables) types.push_back(c->GetType());
        }
        return types;
    }

    testkit::TempDir dir;
    MainWindow* window = nullptr;
};

// A server connection (type 1, id 1) and one selector (type 6, id 2), used by most tests that open
// the main window.
const char kSelector[] =
    "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=1\n"
    "[configurable/1]\nid=2\ntype=6\nname=Sel\nstation=1\nradio=1\n";

TEST_F(ClientGui, MenusLogAndSettingsOfAFirstStart) {
    // Empty settings: a first start.
    OpenWindow("");
    wxMenuBar* bar = window->GetMenuBar();
    // Labels are checked for menus 0, 1 and 3 only; the count still requires exactly four.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Set");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Help");
    struct Item {
        int id;
        const char* text;
        const char* help;
        bool check;
    };
    const Item items[] = {
        {wxID_PREFERENCES, "&Configure", "Configure windows and preferences", false},
        {wxID_RESET, "&Reset", "Reset windows and reconnect to server", false},
        {wxID_OPEN, "&Load\tCtrl+L", "Load a ZEVO Client configuration", false},
        {wxID_SAVE, "&Save\tCtrl+S", "Save the ZEVO Client configuration", false},
        {wxID_EXIT, "E&xit\tAlt+F4", "Exit the program", false},
        {5151, "&Frequency", "Set Frequency", false},
        {5144, "Freeze &Windows", "Freeze window size and position", true},
        {5145, "&No Mouse Focus", "Do not take keyboard focus on mouse click", true},
        {100, "Restore All", nullptr, false},
        {101, "Minimize All", nullptr, false},
        {102, "Bring All to Front", nullptr, false},
        {wxID_ABOUT, "&About\tF1", "About ZEVO Client", false},
    };
    // Each expected item must exist with its exact label, including the accelerator after the tab;
    // help text is compared only where one is given.
    for (const Item& i : items) {
        SCOPED_TRACE(i.text);
        wxMenuItem* item = bar->FindItem(i.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabel(), i.text);
        if (i.help) {
            EXPECT_EQ(item->GetHelp(), i.help);
        }
        EXPECT_EQ(item->IsCheckable(), i.check);
    }
    const std::string log = Log();
    EXPECT_NE(log.find("Starting ZEVO client"), std::string::npos);
    EXPECT_NE(log.find("No windows or interfaces are configured"), std::string::npos);
    // Even with no configuration, one type-1 object exists.
    EXPECT_EQ(LiveTypes(), (std::vector<int>{1}));

    // The check mark is set before the command, as a click would leave it, and the command turns
    // it into the static flag.
    bar->FindItem(5144)->Check(true);
    Command(5144);
    EXPECT_TRUE(ConfigManager::FreezeWindows);
    window->SetClientSize(420, 330);
    // Resizing is asynchronous under a window manager, so the test waits until the new client size
    // is reported before writing.
    ASSERT_TRUE(PumpUntil([&] { return window->GetClientSize() == wxSize(420, 330); }));
    // Exit writes the store; the checks then look for the saved size, the freeze flag and default
    // values that were never set.
    const std::string file = Exit();
    EXPECT_NE(file.find("[main]"), std::string::npos) << file;
    EXPECT_NE(file.find("w=420"), std::string::npos) << file;
    EXPECT_NE(file.find("h=330"), std::string::npos) << file;
    EXPECT_NE(file.find("freezewindows=1"), std::string::npos) << file;
    EXPECT_NE(file.find("manualfrequency=0"), std::string::npos) << file;
    EXPECT_NE(file.find("customcolor15=8421376"), std::string::npos) << file;
    // The log pane is gone: lines still reach standard error and nothing else.
    wxLogMessage("after the main window");
}

TEST_F(ClientGui, GeometryComesBackAndAMaximisedWindowKeepsItsNormalSize) {
    // Stored client size 500x380 and station 3 are read back on start.
    OpenWindow("[main]\nx=40\ny=50\nw=500\nh=380\nmanualstation=3\n");
    EXPECT_EQ(window->GetClientSize(), wxSize(500, 380));
    EXPECT_EQ(window->ManualStation(), 3);
    window->Maximize(true);
    // Waits up to 3000 ms; without a window manager that maximises, the rest has no meaning and
    // the test is skipped.
    if (!PumpUntil([&] { return window->IsMaximized() && window->GetSize().x > 500; }, 3000)) {
        GTEST_SKIP() << "no window manager that maximises";
    }
    const std::string file = Exit();
    EXPECT_NE(file.find("maximized=1"), std::string::npos) << file;
    // The file keeps the normal 500x380 size, not the maximised one, alongside maximized=1.
    EXPECT_NE(file.find("w=500"), std::string::npos) << file;
    EXPECT_NE(file.find("h=380"), std::string::npos) << file;
    EXPECT_NE(file.find("manualstation=3"), std::string::npos) << file;
}

// The tree dialog over a list of a server connection and two selectors.
class TreeDialog : public ClientGui {
protected:
    // The base SetUp can skip, which returns only from that function, so IsSkipped stops this one
    // too. Objects get types 1, 6, 6 and ids 1, 2, 3 from the list size after each insertion; only
    // the third is renamed, so the second keeps its default name.
    void SetUp() override {
        ClientGui::SetUp();
        if (IsSkipped()) return;
        ConfigManager::Initialize();
        for (int type : {1, 6, 6}) {
            list.emplace_back(ConfigManager::CreateConfigurable(type));
            list.back()->SetType(type);
            list.back()->SetId(static_cast<int>(list.size()));
        }
        list[2]->SetName("Second");
        dialog = new ConfigDialog(nullptr, &list);
        dialog->InitDialog();
    }
    // The dialog holds a pointer to the list, so it is destroyed and its deferred deletion pumped
    // before the list is cleared.
    void TearDown() override {
        if (dialog) dialog->Destroy();
        Pump();
        list.clear();
        ClientGui::TearDown();
    }
    // Item texts under one type node, in tree order; empty when the type has no objects.
    std::vector<std::string> Children(int type) {
        std::vector<std::string> names;
        wxTreeCtrl* t = dialog->Tree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(dialog->TypeNode(type), cookie); c.IsOk();
             c = t->GetNextChild(dialog->TypeNode(type), cookie)) {
            names.push_back(std::string(t->GetItemText(c).utf8_str()));
        }
        return names;
    }
    // Returns an invalid id when the type node has no children.
    wxTreeItemId FirstChild(int type) {
        wxTreeItemIdValue cookie;
        return dialog->Tree()->GetFirstChild(dialog->TypeNode(type), cookie);
    }
    // Three letters for the Add, Delete and Edit buttons, a dash for each disabled one; "ADE"
    // means all three are enabled.
    std::string Buttons() {
        return std::string(dialog->AddButton()->IsEnabled() ? "A" : "-") +
               (dialog->DeleteButton()->IsEnabled() ? "D" : "-") +
               (dialog->EditButton()->IsEnabled() ? "E" : "-");
    }

    ConfigurableList list;
    ConfigDialog* dialog = nullptr;
};

TEST_F(TreeDialog, ShowsTypesInOrderWithTheirObjects) {
    // Each top-level node is a type, bold, and the nine types come in a fixed order whatever the
    // list holds.
    wxTreeCtrl* t = dialog->Tree();
    std::vector<std::string> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId n = t->GetFirstChild(t->GetRootItem(), cookie); n.IsOk();
         n = t->GetNextChild(t->GetRootItem(), cookie)) {
        labels.push_back(std::string(t->GetItemText(n).utf8_str()));
        EXPECT_TRUE(t->IsBold(n));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Network", "DXLog.net", "N1MM Logger", "Win-Test",
                                                "WriteLog", "OmniRig", "Antenna Display",
                                                "Antenna Selector", "Rotator Direction"}));
    EXPECT_EQ(Children(1), (std::vector<std::string>{"Server Connection"}));
    // The selector node lists both objects in list order and is expanded.
    EXPECT_EQ(Children(6), (std::vector<std::string>{"Selector", "Second"}));
    EXPECT_TRUE(t->IsExpanded(dialog->TypeNode(6)));
}

TEST_F(TreeDialog, ButtonRulesFollowTheSelection) {
    struct Case {
        const char* name;
        std::function<wxTreeItemId()> node;
        const char* buttons;
    };
    // The network type allows editing its object but neither adding nor deleting; an empty logger
    // type allows adding only; the selector type allows adding from its node and everything on an
    // object.
    const Case cases[] = {
        {"network node", [&] { return dialog->TypeNode(1); }, "---"},
        {"network object", [&] { return FirstChild(1); }, "--E"},
        {"empty Win-Test", [&] { return dialog->TypeNode(3); }, "A--"},
        {"selector node", [&] { return dialog->TypeNode(6); }, "A--"},
        {"selector object", [&] { return FirstChild(6); }, "ADE"},
    };
    // Pump(1) lets the selection event reach the dialog before the button states are read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->Tree()->SelectItem(c.node());
        Pump(1);
        EXPECT_EQ(Buttons(), c.buttons);
    }
}

TEST_F(TreeDialog, AddConfirmedAppendsAndCancelledLeavesEverythingAsItWas) {
    // A logger interface's dialog has no name field: the new one keeps its name.
    dialog->Tree()->SelectItem(dialog->TypeNode(3));
    // Answer queues a reply for the next modal dialog, the settings dialog that DoAdd opens for
    // type 3.
    Answer([](wxDialog* d) { EndWith(d, wxID_OK); });
    dialog->DoAdd();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back()->GetType(), 3);
    // The new id is one past the largest existing id, 3, so 4.
    EXPECT_EQ(list.back()->GetId(), 4);
    EXPECT_EQ(Children(3), (std::vector<std::string>{"Interface"}));
    EXPECT_EQ(Buttons(), "---");   // the type node stays selected; it has its one object now

    dialog->Tree()->SelectItem(FirstChild(6));
    // Adding with an object selected adds to that object's type; cancelling the settings dialog
    // adds nothing.
    Answer([](wxDialog* d) { EndWith(d, wxID_CANCEL); });
    dialog->DoAdd();
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(Children(6), (std::vector<std::string>{"Selector", "Second"}));

    // Delete takes the object out of the list and the tree; a type node cannot be deleted.
    dialog->Tree()->SelectItem(FirstChild(6));
    dialog->DoDelete();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(Children(6), (std::vector<std::string>{"Second"}));
    dialog->Tree()->SelectItem(dialog->TypeNode(6));
    // The type node is selected, so nothing is deleted and the list keeps its three objects.
    dialog->DoDelete();
    EXPECT_EQ(list.size(), 3u);

    // Edit renames; a cancelled edit keeps the name.
    dialog->Tree()->SelectItem(FirstChild(6));
    // OK is clicked through the button's own handler, so the dialog runs its own acceptance and
    // takes the new title. The second edit ends the modal loop directly with Cancel, which skips
    // that handling, so its title is not taken.
    Answer([](wxDialog* d) {
        auto* selector = static_cast<AntSelectorDialog*>(d);
        selector->m_title->SetValue("Renamed");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        selector->m_ok->GetEventHandler()->ProcessEvent(ok);
    });
    dialog->DoEdit();
    Answer([](wxDialog* d) {
        static_cast<AntSelectorDialog*>(d)->m_title->SetValue("Not this");
        d->EndModal(wxID_CANCEL);
    });
    dialog->DoEdit();
    EXPECT_EQ(Children(6), (std::vector<std::string>{"Renamed"}));
}

TEST_F(ClientGui, ConfigureCancelChangesNothingAndOkRestartsAndWrites) {
    OpenWindow(kSelector);
    // The selector object's address, to show that a cancelled dialog neither recreates objects nor
    // rewrites the file.
    const Configurable* before = (*ConfigManager::Configurables)[1].get();
    const std::string fileBefore = ReadFile(SettingsPath());
    Answer([](wxDialog* d) { EndWith(d, wxID_CANCEL); });
    Command(wxID_PREFERENCES);
    EXPECT_EQ((*ConfigManager::Configurables)[1].get(), before);
    EXPECT_EQ(ConfigManager::PendingConfigurables, nullptr);
    EXPECT_EQ(ReadFile(SettingsPath()), fileBefore);

    // OK: add a rotator display in the dialog, confirm its settings, then the dialog.
    Answer([](wxDialog* d) {
        auto* tree = static_cast<ConfigDialog*>(d);
        tree->Tree()->SelectItem(tree->TypeNode(7));
        Answer([](wxDialog* inner) { EndWith(inner, wxID_OK); });
        tree->DoAdd();
        d->EndModal(wxID_OK);
    });
    Command(wxID_PREFERENCES);
    // After OK the rotator joins the live objects after the two loaded ones, the client has
    // started again, and the store has been written.
    EXPECT_EQ(LiveTypes(), (std::vector<int>{1, 6, 7}));
    EXPECT_TRUE(ConfigManager::Started);
    const std::string file = ReadFile(SettingsPath());
    EXPECT_NE(file.find("type=7"), std::string::npos) << file;
    EXPECT_NE(file.find("name=Rotator"), std::string::npos) << file;
}

// A network dialog that counts its error boxes instead of showing them.
class CountingNetworkDialog : public NetworkDialog {
public:
    using NetworkDialog::NetworkDialog;
    // Number of refusals, each of which would have shown an error box that would block the test's
    // event loop.
    int errors = 0;
    wxTextCtrl* PortField() { return m_port; }
protected:
    // Replaces the box with a count, so a refused value leaves the dialog modal and the reply
    // closes it.
    void ShowPortError() override { ++errors; }
};

TEST_F(ClientGui, NetworkDialogChecksThePort) {
    struct Case {
        const char* text;
        bool keyboard;
        bool accepted;
        int port;
    };
    // Ports 0 to 65535 are accepted; out of range, negative, empty and non-numeric text are
    // refused. keyboard sends the OK button event through the handlers; otherwise TryAccept is
    // called directly.
    const Case cases[] = {
        {"0", false, true, 0},        {"65535", true, true, 65535}, {"12059", false, true, 12059},
        {"65536", false, false, 0},   {"-1", true, false, 0},       {"", false, false, 0},
        {"abc", false, false, 0},     {"12x", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh dialog per case, opened with port 12059, which the reply reads before
        // overwriting it.
        CountingNetworkDialog dialog(nullptr, "127.0.0.1", 12059);
        bool stillOpen = false;
        std::string shownPort;
        Answer([&](wxDialog*) {
            shownPort = std::string(dialog.PortField()->GetValue().utf8_str());
            dialog.PortField()->SetValue(c.text);
            if (c.keyboard) {
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                dialog.ProcessWindowEvent(click);
            } else {
                dialog.TryAccept();
            }
            // A refused value leaves the dialog modal, so it is closed with Cancel to let
            // ShowModal return; an accepted one has already ended the loop.
            stillOpen = dialog.IsModal();
            if (stillOpen) dialog.EndModal(wxID_CANCEL);
        });
        const int result = dialog.ShowModal();
        EXPECT_EQ(shownPort, "12059");
        EXPECT_EQ(result == wxID_OK, c.accepted);
        EXPECT_EQ(stillOpen, !c.accepted);
        // Exactly one error per refusal and none on acceptance.
        EXPECT_EQ(dialog.errors, c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(dialog.newPort, c.port);
        }
    }
}

// A manual entry dialog that counts its frequency error boxes instead of showing them.
class CountingManualEntry : public ManualEntry {
public:
    using ManualEntry::ManualEntry;
    int errors = 0;
protected:
    void ShowFrequencyError() override { ++errors; }
};

TEST_F(ClientGui, ManualEntryRefusesAFrequencyItCannotConvert) {
    struct Case {
        const char* text;
        bool accepted;
        int frequency;
    };
    // Empty text is accepted as 0, and 2147483647 is the largest value an int holds; one more, and
    // anything with letters, is refused.
    const Case cases[] = {
        {"14025", true, 14025}, {"", true, 0},           {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"99999999999", false, 0}, {"7k", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh dialog per case; station 2 is checked after every case, accepted or not.
        CountingManualEntry dialog(nullptr, 2, 3, 7000);
        bool stillOpen = false;
        Answer([&](wxDialog*) {
            // ChangeValue sets the text without raising a text event, so only TryAccept judges it.
            dialog.FrequencyField()->ChangeValue(c.text);
            dialog.TryAccept();
            stillOpen = dialog.IsModal();
            if (stillOpen) dialog.EndModal(wxID_CANCEL);
        });
        const int result = dialog.ShowModal();
        EXPECT_EQ(result == wxID_OK, c.accepted);
        EXPECT_EQ(dialog.errors, c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(dialog.GetFrequency(), c.frequency);
        }
        EXPECT_EQ(dialog.GetStation(), 2);
    }
}

TEST_F(ClientGui, ManualEntrySendsARadioMessage) {
    // A local listener for the main window's server connection to reach, with its port written
    // into the settings.
    testkit::TcpListener server;
    ASSERT_TRUE(server.Listen());
    OpenWindow("[configurable/0]\nid=1\ntype=1\nname=Net\naddr=127.0.0.1\nport=" +
               std::to_string(server.Port()) + "\n[configurable/1]\nid=2\ntype=6\nname=Sel\n");
    auto conn = server.Accept(5000);
    ASSERT_NE(conn, nullptr);
    // Reads one byte at a time until the text the client sends on connecting has arrived,
    // recognised by its closing characters; Take then clears it, so the exact comparison below
    // sees only the radio message.
    ASSERT_TRUE(PumpUntil([&] {
        conn->ReadSome(1);
        return conn->Received().find("    }}") != std::string::npos;
    }));
    conn->Take();

    // Station 2, radio 3 and frequency 14025 are entered and accepted from inside the dialog's own
    // loop.
    Answer([](wxDialog* d) {
        auto* entry = static_cast<ManualEntry*>(d);
        entry->StationSpin()->SetValue(2);
        entry->RadioSpin()->SetValue(3);
        entry->FrequencyField()->ChangeValue("14025");
        entry->TryAccept();
    });
    Command(MainWindow::ID_FREQUENCY);
    // The expected bytes come from the same formatter the client uses to send the message.
    const std::string expected = CommunicationsManager::RadioText(2, 2, 3, 14025);
    // Reads until at least as many bytes as expected have arrived, then requires an exact match,
    // so extra bytes fail the test.
    ASSERT_TRUE(PumpUntil([&] {
        conn->ReadSome(1);
        return conn->Received().size() >= expected.size();
    }));
    EXPECT_EQ(conn->Received(), expected);
    // The main window also keeps the entered frequency and radio.
    EXPECT_EQ(window->ManualFrequency(), 14025);
    EXPECT_EQ(window->ManualRadio(), 3);
}

// What GTK's file filter is asked about a file (the test needs no GTK headers).
struct GtkFileFilterInfo {
    // The field order follows GTK's own structure, so the filter function can be called through a
    // looked-up pointer without GTK headers.
    int contains;   // GTK_FILE_FILTER_DISPLAY_NAME = 4
    const char* filename;
    const char* uri;
    const char* displayName;
    const char* mimeType;
};

TEST_F(ClientGui, FileDialogsListConfigurationsWhateverTheCaseOfTheirExtension) {
    // The GTK functions are looked up by name; either is null when the toolkit is not GTK, and the
    // test is skipped.
    auto* getFilter = GtkFunction<void*(void*)>("gtk_file_chooser_get_filter");
    auto* filter = GtkFunction<int(void*, const GtkFileFilterInfo*)>("gtk_file_filter_filter");
    if (!getFilter || !filter) GTEST_SKIP() << "not the GTK toolkit";
    OpenWindow("");
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "open");
        auto dialog = window->ConfigurationFileDialog(save);
        // Only the description before the first '|' of the wildcard is checked; the matching
        // itself is asked of GTK's active filter.
        EXPECT_EQ(dialog->GetWildcard().BeforeFirst('|'), "ZEVO Client files (*.ZEVOCL)");
        void* current = getFilter(dialog->GetHandle());
        ASSERT_NE(current, nullptr);
        for (const char* name : {"a.ZEVOCL", "a.zevocl", "Contest 2026.ZevoCl"}) {
            // Only the display name is filled in, matching the flag 4 in the contains field.
            const GtkFileFilterInfo info{4, nullptr, nullptr, name, nullptr};
            EXPECT_TRUE(filter(current, &info)) << name;
        }
        // Another extension, a bare name with no dot, and a trailing suffix after the right
        // extension must all be refused.
        for (const char* name : {"a.ini", "a.ZEVO", "ZEVOCL", "a.ZEVOCL.bak"}) {
            const GtkFileFilterInfo info{4, nullptr, nullptr, name, nullptr};
            EXPECT_FALSE(filter(current, &info)) << name;
        }
    }
}

TEST_F(ClientGui, SpinControlsShowTheirArrowsAndTheTreeItsLines) {
    // Asks GTK for the widget's minimum width, which includes the spin arrows.
    auto* preferredWidth = GtkFunction<void(void*, int*, int*)>("gtk_widget_get_preferred_width");
    if (!preferredWidth) GTEST_SKIP() << "not the GTK toolkit";
    ManualEntry dialog(nullptr, 1, 1, 7000);
    dialog.Show();
    Pump();
    for (wxSpinCtrl* spin : {dialog.StationSpin(), dialog.RadioSpin()}) {
        // The toolkit's smallest width for the spin button, arrows included.
        int minimum = 0, natural = 0;
        preferredWidth(spin->GetHandle(), &minimum, &natural);
        // A minimum above 60 pixels means the arrows are counted; the control must be at least
        // that wide, so they are not clipped.
        EXPECT_GT(minimum, 60);
        EXPECT_GE(spin->GetSize().x, minimum);
    }
    dialog.Hide();

    ConfigurableList list;
    ConfigDialog tree(nullptr, &list);
    // Checked on an empty list; the tree's style does not depend on its content.
    EXPECT_TRUE(tree.Tree()->HasFlag(wxTR_LINES_AT_ROOT));
    EXPECT_FALSE(tree.Tree()->HasFlag(wxTR_NO_LINES));
}

// What the program writes to standard error meanwhile (where GTK reports its complaints).
class StandardErrorCapture {
public:
    // stderr is flushed first so output written earlier still goes to the real stream; descriptor
    // 2 is then saved and pointed at a temporary file.
    StandardErrorCapture() {
        std::fflush(stderr);
        m_saved = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 2);
    }
    // The destructor restores stderr even when an ASSERT ends the test early.
    ~StandardErrorCapture() { Stop(); }
    // Restores descriptor 2, reads the whole temporary file back and closes it. Later calls find
    // m_saved at -1 and return the same text again.
    std::string Stop() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
            std::rewind(m_file);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0) m_text.append(buf, n);
            std::fclose(m_file);
        }
        return m_text;
    }

private:
    int m_saved = -1;
    std::FILE* m_file = nullptr;
    std::string m_text;
};

// The program started, a configuration of every window loaded (its windows without a stored
// size, a display without sections among them), and every settings dialog opened as the operator
// opens them: the toolkit has nothing to complain about (no Gtk-CRITICAL or Gtk-WARNING line).
TEST_F(ClientGui, DialogsOpenWithoutToolkitComplaints) {
    // Capture starts before the window opens, so complaints raised while it is built are caught
    // too.
    StandardErrorCapture capture;
    OpenWindow(kSelector);
    // Windows built once the window manager has told the toolkit how large its decorations are
    // (a configuration loaded or confirmed while the program runs) are sized with them.
    PumpUntil([&] { return window->GetSize() != window->GetClientSize(); });
    // dir.Write returns the path of the file it wrote, which is imported at once; the objects are
    // replaced by those of the file.
    window->ImportConfiguration(dir.Write(
        "all.ZEVOCL",
        "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=1\n"
        "[configurable/1]\nid=2\ntype=6\nname=Sel\nstation=1\nradio=1\nshowtrbuttons=1\n"
        "showlogger=1\n[configurable/2]\nid=3\ntype=5\nname=Disp\n"
        "[configurable/3]\nid=4\ntype=7\nname=Rot\nshowifnorotator=1\n"
        "digitalallowinput=1\nbuttons=2\nselectionbuttons=1\ncompassshownames=1\n"
        "compassnumber=2\n"));
    // The live objects follow the file's order.
    EXPECT_EQ(LiveTypes(), (std::vector<int>{1, 6, 5, 7}));
    wxtest::PumpFor(500);
    // Queues a reply that gives the next dialog 300 ms to lay out and paint, where complaints
    // appear, then cancels it.
    auto cancelShown = [] {
        wxtest::Answer([](wxDialog* d) {
            wxtest::PumpFor(300);   // laid out and painted
            d->EndModal(wxID_CANCEL);
        });
    };
    // Each type gets a fresh object outside the store, whose settings dialog is opened and
    // cancelled; a null object means the type is unknown to the factory.
    for (int type : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        SCOPED_TRACE(type);
        std::unique_ptr<Configurable> object(ConfigManager::CreateConfigurable(type));
        ASSERT_NE(object, nullptr);
        cancelShown();
        object->Configure();
    }
    // The button dialog is opened once for each of the three colour role sets.
    for (const ColourRoles* roles : {&AntennaButtonRoles, &FunctionButtonRoles, &BackgroundButtonRoles}) {
        ButtonStyle style;
        style.colourRoles = roles;
        cancelShown();
        ButtonConfigDialog::Run("Buttons", style);
    }
    cancelShown();
    Command(wxID_PREFERENCES);
    cancelShown();
    Command(MainWindow::ID_FREQUENCY);
    // Capture stops before the checks, so failure messages go to the real stderr.
    const std::string text = capture.Stop();
    EXPECT_EQ(text.find("Gtk-CRITICAL"), std::string::npos) << text;
    EXPECT_EQ(text.find("Gtk-WARNING"), std::string::npos) << text;
}

TEST_F(ClientGui, ExportAndImport) {
    // The selector's frame is resized and the test waits for the new size, since resizing is
    // asynchronous.
    OpenWindow(kSelector);
    // A window resized just before the export is saved with its new size.
    auto* frame = dynamic_cast<OperatorWindow*>((*ConfigManager::Configurables)[1].get())->Window();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(333, 222);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(333, 222); }));
    const std::string saved = dir.File("saved.ZEVOCL");
    window->ExportConfiguration(saved);
    const std::string exported = ReadFile(saved);
    // The exported file equals the settings file, so the export also wrote the store.
    EXPECT_EQ(exported, ReadFile(SettingsPath()));
    EXPECT_NE(exported.find("name=Sel"), std::string::npos) << exported;
    EXPECT_NE(exported.find("w=333\nh=222"), std::string::npos) << exported;

    // An import that cannot read its file leaves the objects and the settings file as they were.
    mkdir(dir.File("folder").c_str(), 0700);
    const Configurable* selector = (*ConfigManager::Configurables)[1].get();
    window->ImportConfiguration(dir.File("folder"));
    EXPECT_NE(Log().find("Error: Unable to read file " + dir.File("folder")), std::string::npos)
        << Log();
    // Same object address and unchanged settings file: the failed import touched nothing.
    EXPECT_EQ((*ConfigManager::Configurables)[1].get(), selector);
    EXPECT_EQ(ReadFile(SettingsPath()), exported);

    window->ImportConfiguration(dir.File("missing.ZEVOCL"));
    EXPECT_NE(Log().find("Error: Cannot open configuration file '" + dir.File("missing.ZEVOCL") +
                         "'."),
              std::string::npos)
        << Log();

    // The file holds a single rotator with id 5 and no server connection.
    const std::string other = dir.Write(
        "other.ZEVOCL", "[configurable/0]\nid=5\ntype=7\nname=Turn\nrotatorselection=0\n");
    window->ImportConfiguration(other);
    // The rotator comes first, followed by a type-1 object that the file does not contain.
    EXPECT_EQ(LiveTypes(), (std::vector<int>{7, 1}));
    // After the import the settings file is the imported file byte for byte.
    EXPECT_EQ(ReadFile(SettingsPath()), ReadFile(other));
}

TEST_F(ClientGui, NoMouseFocusFramesDoNotTakeTheFocus) {
    struct Case {
        bool setting;
        bool noActivate;
        bool accepts;
    };
    // Only the setting on together with a frame built with noActivate refuses focus; either one
    // alone leaves focus accepted.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setting << c.noActivate);
        ConfigManager::NoMouseFocus = c.setting;
        auto* frame = new AllFrame("probe", true, c.noActivate);
        EXPECT_EQ(frame->AcceptsFocus(), c.accepts);
        // Destroy is deferred; the Pump after the loop deletes the frames.
        frame->Destroy();
    }
    Pump();
    // Restored because the flag is static and later tests expect it off.
    ConfigManager::NoMouseFocus = false;
}

TEST_F(ClientGui, ResetRecreatesTheWindowsAndNoMouseFocusChangesThemInPlace) {
    OpenWindow(kSelector);
    auto* selector = dynamic_cast<ConfigurableFrame*>((*ConfigManager::Configurables)[1].get());
    ASSERT_NE(selector, nullptr);
    // Reset replaces the objects: the selector at index 1 is a new one and the client has started
    // again.
    Command(wxID_RESET);
    EXPECT_NE((*ConfigManager::Configurables)[1].get(), selector);
    EXPECT_TRUE(ConfigManager::Started);
    auto* afterReset = dynamic_cast<OperatorWindow*>((*ConfigManager::Configurables)[1].get());
    ASSERT_NE(afterReset, nullptr);
    ClientWindowFrame* frame = afterReset->Window();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->AcceptsFocus());
    // The same objects and the same window, which no longer takes the focus, and takes it
    // again when the setting goes off.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        window->GetMenuBar()->FindItem(5145)->Check(on);
        Command(5145);
        EXPECT_EQ(ConfigManager::NoMouseFocus, on);
        EXPECT_EQ((*ConfigManager::Configurables)[1].get(), afterReset);
        EXPECT_EQ(afterReset->Window(), frame);
        EXPECT_EQ(frame->AcceptsFocus(), !on);
    }
    // The last state was on, so the file must hold nomousefocus=1.
    const std::string file = Exit();
    EXPECT_NE(file.find("nomousefocus=1"), std::string::npos) << file;
    ConfigManager::NoMouseFocus = false;
}

// Counts the events that reach it.
class CountingHandler : public SocketEventHandler {
public:
    // Counts each event handed to this handler.
    void OnSocketEvent(wxSocketEvent&) override { ++events; }
    int events = 0;
};

TEST_F(ClientGui, SocketEventsOfADroppedSocketAreDropped) {
    OpenWindow(kSelector);
    CountingHandler handler;
    // Register returns the token that events carry in m_clientData; the main window uses it to
    // find the handler.
    void* token = SocketEventHandler::Register(&handler);
    auto send = [&] {
        wxSocketEvent event(MainWindow::ID_SOCKET);
        event.m_event = wxSOCKET_INPUT;
        event.m_clientData = token;
        window->ProcessWindowEvent(event);
    };
    // With the token registered, the event reaches the handler once; after Unregister the same
    // event is dropped.
    send();
    EXPECT_EQ(handler.events, 1);
    SocketEventHandler::Unregister(token);
    send();
    EXPECT_EQ(handler.events, 1);
    // A token that never existed, as an event from before a reset would carry.
    wxSocketEvent stray(MainWindow::ID_SOCKET);
    stray.m_event = wxSOCKET_LOST;
    stray.m_clientData = reinterpret_cast<void*>(uintptr_t{0x7fffffff});
    // The test expects no effect from the stray token, and a reset afterwards must still start the
    // client.
    window->ProcessWindowEvent(stray);
    Command(wxID_RESET);
    EXPECT_TRUE(ConfigManager::Started);
}

TEST_F(ClientGui, TheLogPaneKeepsTheNewestLines) {
    OpenWindow(kSelector);
    // 1500 messages more than the pane keeps; every thousandth message has two lines, eleven of
    // them in all.
    const int total = int(ClientLogTarget::kMaxLines) + 1500;
    for (int i = 1; i <= total; ++i) {
        if (i % 1000 == 0) {
            wxLogMessage("flood %d\nwith a second line", i);
        } else {
            wxLogMessage("flood %d", i);
        }
    }
    const std::string log = Log();
    // The pane holds exactly kMaxLines lines, each ending in a newline.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), long(ClientLogTarget::kMaxLines));
    // 1511 lines went: those of messages 1 to 1510, and the second line of message 1000.
    const int first = total - int(ClientLogTarget::kMaxLines) + 11;
    // Skips what comes before the first space on the first line and compares the rest of that line
    // with the message text.
    EXPECT_EQ(log.substr(log.find(' ') + 1, log.find('\n') - log.find(' ') - 1),
              "flood " + std::to_string(first))
        << log.substr(0, 200);
    // The newest message is always kept.
    EXPECT_NE(log.find("flood " + std::to_string(total) + "\n"), std::string::npos);
}

TEST_F(ClientGui, AnOperatorWindowClosedByTheUserIsForgotten) {
    OpenWindow(kSelector);
    auto* selector = dynamic_cast<OperatorWindow*>((*ConfigManager::Configurables)[1].get());
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->Window(), nullptr);
    EXPECT_EQ(selector->Window()->GetTitle(), "Sel");
    // The user's close is forced; the object learns of it and drops its window pointer once events
    // are processed.
    selector->Window()->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return selector->Window() == nullptr; }));
    // Group commands run with the closed window's slot empty, and a reset builds a new window for
    // the object.
    AllFrame::RunGroupCommand(AllFrame::ID_MINIMIZE_ALL);
    AllFrame::RunGroupCommand(AllFrame::ID_BRING_ALL_TO_FRONT);
    Command(wxID_RESET);
    auto* again = dynamic_cast<OperatorWindow*>((*ConfigManager::Configurables)[1].get());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Window(), nullptr);
}

TEST_F(ClientGui, MinimisingFollowsTheUserAndTheLogger) {
    OpenWindow(kSelector);
    auto* selector = dynamic_cast<OperatorWindow*>((*ConfigManager::Configurables)[1].get());
    ASSERT_NE(selector, nullptr);
    wxFrame* frame = selector->Window();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    // Waits up to 3000 ms for the frame to reach the wanted state and reports whether it did.
    auto settle = [&](bool iconized) { return PumpUntil([&] { return frame->IsIconized() == iconized; }, 3000); };

    AllFrame::RunGroupCommand(AllFrame::ID_MINIMIZE_ALL);
    if (!settle(true)) GTEST_SKIP() << "no window manager that minimises";
    // The group command minimises the operator frames but not the main window.
    EXPECT_FALSE(window->IsIconized());
    // Minimised by the user: the logger's restore leaves it, the user's restores it.
    ConfigManager::Iconize(false, true);
    // Expected to time out: a frame the user minimised stays minimised when the logger restores,
    // so this wait lasts the full three seconds.
    EXPECT_FALSE(settle(false));
    // The user's own Restore All brings it back.
    AllFrame::RunGroupCommand(AllFrame::ID_RESTORE_ALL);
    EXPECT_TRUE(settle(false));
    // Minimised by the logger: the logger's restore brings it back.
    ConfigManager::Iconize(true, true);
    EXPECT_TRUE(settle(true));
    ConfigManager::Iconize(false, true);
    EXPECT_TRUE(settle(false));
}

}  // namespace
