// Helpers of the operator windows' GUI tests: the toolkit started once for the test program,
// pumping its pending work, and answering modal dialogs from inside their own event loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbox.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "client/app/ClientFactory.h"

namespace wxtest {

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) return;
        wxDisableAsserts();
        static int argc = 1;
        static char name[] = "client_windows_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
        wxLog::SetLogLevel(wxLOG_Info);
        InstallClientShell();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) wxEntryCleanup();
    }

private:
    bool m_started = false;
};

inline void Pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

inline bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        Pump(1);
        if (cond()) return true;
        usleep(10000);
    }
    return cond();
}

/// Pumps for about ms milliseconds.
inline void PumpFor(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        Pump(1);
        usleep(10000);
    }
}

inline wxDialog* ModalDialog() {
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->IsModal()) found = d;
    }
    return found;
}

/// Answers the next modal dialog from inside its own event loop.
inline void Answer(std::function<void(wxDialog*)> respond, int tries = 400) {
    wxTheApp->CallAfter([respond, tries] {
        wxDialog* d = ModalDialog();
        if (d) {
            respond(d);
        } else if (tries > 0) {
            usleep(5000);
            Answer(respond, tries - 1);
        }
    });
}

/// The colour of one pixel of a bitmap, as red + 256 x green + 65536 x blue.
inline unsigned Pixel(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) | image.GetGreen(x, y) << 8 | image.GetBlue(x, y) << 16;
}

/// How far in from a group's right and bottom edges GTK draws its frame's line, which cuts off
/// what reaches it (the group's children sit that far right of and below where the sizers put
/// them).
constexpr int kGroupFrame = 2;

/// Every shown child of the window, and theirs, that does not lie wholly inside its parent's
/// client area (a group's: clear of its frame's line): one line each with the control's kind,
/// label and rectangle, and the room it has. Empty when everything fits.
inline std::vector<std::string> OutsideTheirParent(wxWindow* window) {
    std::vector<std::string> outside;
    wxSize room = window->GetClientSize();
    if (dynamic_cast<wxStaticBox*>(window)) room -= wxSize(kGroupFrame, kGroupFrame);
    const wxRect inside(room);
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) continue;
        const wxRect r = child->GetRect();
        if (!inside.Contains(r)) {
            outside.push_back(wxString(child->GetClassInfo()->GetClassName()).ToStdString() +
                              " \"" + child->GetLabel().ToStdString() + "\" at " +
                              std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                              std::to_string(r.width) + "x" + std::to_string(r.height) + " in " +
                              std::to_string(room.x) + "x" + std::to_string(room.y));
        }
        for (std::string& line : OutsideTheirParent(child)) outside.push_back(std::move(line));
    }
    return outside;
}

#define SKIP_WITHOUT_DISPLAY() \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)"

}  // namespace wxtest
