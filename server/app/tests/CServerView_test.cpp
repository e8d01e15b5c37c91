// The log view under a real display: lines written on any thread reach the list in order with
// their time stamp, texts that are not UTF-8 still show, and the View menu's levels.
#include "server/app/CServerView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/app/CServerFrame.h"
#include "server/log/CLog.h"

namespace {

// Runs the queued work of the user-interface thread until cond holds (at most 5 s).
template <class Cond>
bool PumpUntil(Cond cond) {
    for (int i = 0; i < 500; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A frame with the View menu's three level items and the view, as the server has them.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "view test");
        auto* view = new wxMenu;
        view->AppendCheckItem(ID_LOG_ERRORS, "Log &Errors");
        view->AppendCheckItem(ID_LOG_INFO, "Log Info");
        view->AppendCheckItem(ID_LOG_DEBUG, "Log Debug");
        auto* bar = new wxMenuBar;
        bar->Append(view, "&View");
        m_frame->SetMenuBar(bar);
        m_view = new CServerView(m_frame);
        m_list = wxDynamicCast(m_view->FindWindow(1000), wxListCtrl);
        ASSERT_NE(m_list, nullptr);
        testing::internal::CaptureStderr();
        m_view->OnInitialUpdate();
    }
    void TearDown() override {
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        testing::internal::GetCapturedStderr();
        theLog.SetLevel(CLog::kInfo);
    }
    std::string Line(unsigned i) const { return m_view->LineAt(i); }

    wxFrame* m_frame = nullptr;
    CServerView* m_view = nullptr;
    wxListCtrl* m_list = nullptr;
};

TEST_F(ViewTest, LinesFromOtherThreadsArriveInOrderWithTheirStamp) {
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) theLog.Print(CLog::kError, "worker line %d", i);
    });
    worker.join();
    theLog.Post("from the user-interface thread");
    ASSERT_TRUE(PumpUntil([&] { return m_list->GetItemCount() == 51; })) << m_list->GetItemCount();
    EXPECT_EQ(m_view->LineCount(), 51u);
    for (unsigned i = 0; i < 51; ++i) {
        SCOPED_TRACE(i);
        const std::string line = Line(i);
        ASSERT_GT(line.size(), 9u);
        EXPECT_EQ(line[2], ':');
        EXPECT_EQ(line[5], ':');
        EXPECT_EQ(line[8], ' ');
        const std::string text = i < 50 ? "worker line " + std::to_string(i)
                                        : "from the user-interface thread";
        EXPECT_EQ(line.substr(9), text);
    }
    // Nothing is selected: the list only scrolled to the newest line.
    EXPECT_EQ(m_list->GetSelectedItemCount(), 0);
    EXPECT_GE(m_list->GetTopItem() + m_list->GetCountPerPage(), 51);
}

TEST_F(ViewTest, KeepsTheNewestLinesOnly) {
    // Written faster than the window takes them: every line reaches standard error, the window
    // keeps the newest ones.
    const int total = int(LogLineBuffer::kMaxLines) + 2500;
    std::thread worker([total] {
        for (int i = 0; i < total; ++i) theLog.Print(CLog::kError, "flood %d", i);
    });
    worker.join();
    theLog.Post("last");
    ASSERT_TRUE(PumpUntil([&] { return m_view->LineCount() > 0 && Line(m_view->LineCount() - 1).substr(9) == "last"; }));
    ASSERT_EQ(m_view->LineCount(), LogLineBuffer::kMaxLines);
    EXPECT_EQ(m_list->GetItemCount(), int(LogLineBuffer::kMaxLines));
    EXPECT_EQ(Line(0).substr(9), "flood " + std::to_string(total - int(LogLineBuffer::kMaxLines) + 1));
    EXPECT_GE(m_list->GetTopItem() + m_list->GetCountPerPage(), m_list->GetItemCount());
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();   // TearDown reads it
    EXPECT_NE(err.find(" flood 0\n"), std::string::npos);
    EXPECT_NE(err.find(" flood " + std::to_string(total - 1) + "\n"), std::string::npos);
}

TEST_F(ViewTest, LinesRightAfterAnAppendWaitForTheNextOneAndAllArrive) {
    // The list takes lines at most every kRefreshMs: what comes meanwhile waits in the queue
    // for the view's timer, which needs the toolkit's own loop to run.
    auto pumpWithTimers = [&](auto cond) {
        for (int i = 0; i < 500; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    theLog.Post("first");
    ASSERT_TRUE(PumpUntil([&] { return m_list->GetItemCount() == 1; }));
    for (int round = 0; round < 3; ++round) {
        std::thread([round] { theLog.Print(CLog::kError, "burst %d", round); }).join();
        std::thread([round] { theLog.Print(CLog::kError, "burst %d again", round); }).join();
        ASSERT_TRUE(pumpWithTimers([&] { return m_list->GetItemCount() == 3 + 2 * round; })) << round;
    }
    EXPECT_EQ(Line(1).substr(9), "burst 0");
    EXPECT_EQ(Line(6).substr(9), "burst 2 again");
    EXPECT_GE(m_list->GetTopItem() + m_list->GetCountPerPage(), 7);
}

TEST_F(ViewTest, TextThatIsNotUtf8StillShows) {
    theLog.Post("Found unknown item Antenne\xe9 in config");
    theLog.Post("Station \xc3\xa9t\xc3\xa9");
    ASSERT_TRUE(PumpUntil([&] { return m_list->GetItemCount() == 2; }));
    EXPECT_EQ(Line(0).substr(9), "Found unknown item Antenne\xc3\xa9 in config");
    EXPECT_EQ(Line(1).substr(9), "Station \xc3\xa9t\xc3\xa9");
}

// The colour in the middle of the window's small icon's left edge (the badge, not the mast).
wxColour IconColour(wxFrame* frame) {
    const wxIcon icon = frame->GetIcons().GetIcon(16);
    if (!icon.IsOk()) return wxColour();
    const wxImage image = wxBitmap(icon).ConvertToImage();
    return wxColour(image.GetRed(1, 8), image.GetGreen(1, 8), image.GetBlue(1, 8));
}

struct StatusCase {
    const char* name;
    int index;
    int sameAs;   // the status whose icon must show
};

TEST_F(ViewTest, StatusFromTheWorkerPicksTheWindowIcon) {
    // Each status shows an icon of its own.
    wxColour looks[3];
    for (int i = 0; i < 3; ++i) {
        std::thread([i] { theLog.SetStatus(i); }).join();
        ASSERT_TRUE(PumpUntil([&] {
            const wxColour now = IconColour(m_frame);
            return now.IsOk() && (i == 0 || now != looks[i - 1]);
        })) << i;
        looks[i] = IconColour(m_frame);
    }
    EXPECT_NE(looks[0], looks[2]);
    const StatusCase cases[] = {
        {"operational again", 0, 0},
        {"index past the last icon", 7, 2},
        {"negative index", -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread([&c] { theLog.SetStatus(c.index); }).join();
        EXPECT_TRUE(PumpUntil([&] { return IconColour(m_frame) == looks[c.sameAs]; }));
    }
}

struct LevelCase {
    const char* name;
    void (CServerView::*choose)(wxCommandEvent&);
    int level;
    int checked;
};

TEST_F(ViewTest, ViewMenuChecksOneLevelAndSetsIt) {
    // The view starts at information.
    EXPECT_EQ(theLog.GetLevel(), CLog::kInfo);
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_LOG_INFO));
    const LevelCase cases[] = {
        {"debug", &CServerView::OnLogDebug, CLog::kDebug, ID_LOG_DEBUG},
        {"errors", &CServerView::OnLogErrors, CLog::kError, ID_LOG_ERRORS},
        {"information", &CServerView::OnLogInfo, CLog::kInfo, ID_LOG_INFO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxCommandEvent event(wxEVT_MENU, c.checked);
        (m_view->*c.choose)(event);
        EXPECT_EQ(theLog.GetLevel(), c.level);
        for (int id : {ID_LOG_ERRORS, ID_LOG_INFO, ID_LOG_DEBUG})
            EXPECT_EQ(m_frame->GetMenuBar()->IsChecked(id), id == c.checked) << id;
    }
}

TEST_F(ViewTest, LinesWrittenAfterTheViewIsGoneGoOnlyToStandardError) {
    m_frame->Destroy();
    wxTheApp->ProcessPendingEvents();   // the frame and the view are deleted here
    std::thread worker([] { theLog.Print(CLog::kError, "after the window"); });
    worker.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(" after the window\n"), std::string::npos) << err;
    testing::internal::CaptureStderr();   // TearDown reads it
    m_frame = new wxFrame(nullptr, wxID_ANY, "replacement");   // TearDown destroys it
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
