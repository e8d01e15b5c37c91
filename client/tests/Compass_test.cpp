// The compass drawn into a bitmap and sampled where the pointers, wedges and the shaded sector
// must be; the picture chosen by the screen's resolution, and the replacement picture.
#include "client/windows/Compass.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>

namespace {

const wxColour kColours[4] = {wxColour(255, 16, 16), wxColour(16, 255, 16), wxColour(16, 16, 255),
                              wxColour(255, 255, 16)};

PointerSlot Shown(int heading, int ccwLimit = 0, int rotation = 360) {
    PointerSlot s;
    s.position = heading;
    s.ccwLimit = ccwLimit;
    s.rotation = rotation;
    s.direction = s.heading = heading;
    return s;
}

class CompassTest : public ::testing::Test {
protected:
    void SetUp() override {
        int argc = 1;
        char name[] = "compass_test";
        char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxInitAllImageHandlers();
        parent = new wxFrame(nullptr, wxID_ANY, "compass");
    }
    void TearDown() override {
        parent->Destroy();
        wxEntryCleanup();
    }

    // Draws the slots on a white 240 x 240 picture with pointer length 100.
    void Draw(int shown) {
        wxBitmap picture(240, 240);
        {
            wxMemoryDC dc(picture);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
        }
        shownCount = shown;
        Compass compass(parent, picture, slots, &shownCount, kColours, 100);
        wxBitmap out(240, 240);
        {
            wxMemoryDC memory(out);
            wxGCDC dc(memory);
            compass.Draw(dc);
        }
        image = out.ConvertToImage();
    }
    // The pixel at a bearing and distance from the centre.
    wxColour At(double bearing, double r) const {
        const double a = bearing * M_PI / 180.0;
        const int x = 120 + static_cast<int>(std::lround(r * std::sin(a)));
        const int y = 120 - static_cast<int>(std::lround(r * std::cos(a)));
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    static bool White(const wxColour& c) { return c.Red() > 245 && c.Green() > 245 && c.Blue() > 245; }
    static bool Red(const wxColour& c) { return c.Red() > 200 && c.Green() < 90 && c.Blue() < 90; }
    static bool Green(const wxColour& c) { return c.Green() > 200 && c.Red() < 90 && c.Blue() < 90; }
    static bool Tinted(const wxColour& c) {   // red at a quarter over white
        return c.Red() > 230 && c.Green() > 170 && c.Green() < 225;
    }
    static bool Shaded(const wxColour& c) {   // black at a quarter over white
        return c.Red() > 170 && c.Red() < 215 && std::abs(c.Red() - c.Blue()) < 6;
    }

    wxFrame* parent = nullptr;
    PointerSlot slots[4];
    int shownCount = 0;
    wxImage image;
};

TEST_F(CompassTest, NothingShownDrawsOnlyThePicture) {
    slots[0] = Shown(90);
    Draw(0);
    EXPECT_TRUE(White(At(90, 60)));
    slots[0].heading = kUnknownAngle;
    Draw(1);
    EXPECT_TRUE(White(At(90, 60)));
    EXPECT_TRUE(White(At(300, 100)));
}

TEST_F(CompassTest, PointersLengthsTailsAndOrder) {
    slots[0] = Shown(90);
    slots[1] = Shown(90);
    Draw(2);
    // Slot 1 is drawn first (full length 120, tail 15), slot 0 on top (115, tail 10).
    EXPECT_TRUE(Red(At(90, 100)));
    EXPECT_TRUE(Green(At(90, 118)));
    EXPECT_TRUE(Red(At(270, 8)));
    EXPECT_TRUE(Green(At(270, 13)));
    // Only slot 0 known: it is the first drawn and gets the full length.
    slots[1].heading = kUnknownAngle;
    Draw(2);
    EXPECT_TRUE(Red(At(90, 118)));
}

TEST_F(CompassTest, LobesAndBeamWedges) {
    slots[0] = Shown(10);
    slots[0].lobes = 3;
    slots[0].beamWidth = 60;
    Draw(1);
    for (double b : {10.0, 130.0, 250.0}) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(Red(At(b, 90)));
        EXPECT_TRUE(Tinted(At(b + 20, 90)));
        EXPECT_TRUE(White(At(b + 40, 90)));
    }
    slots[0].beamWidth = 360;
    Draw(1);
    EXPECT_TRUE(White(At(30, 90)));
}

// The lobe count arrives from the station file through the server: a wild one still paints
// (at most a line a degree), and one below 1 draws the single pointer.
TEST_F(CompassTest, AnOutOfRangeLobeCountStillPaints) {
    slots[0] = Shown(10);
    slots[0].lobes = 2000000000;
    Draw(1);
    EXPECT_TRUE(Red(At(10, 90)));
    EXPECT_TRUE(Red(At(190, 90)));
    slots[0].lobes = -5;
    Draw(1);
    EXPECT_TRUE(Red(At(10, 90)));
    EXPECT_TRUE(White(At(190, 90)));
}

TEST_F(CompassTest, TheBarShowsTheRotatorsOwnDirection) {
    slots[0] = Shown(90);
    slots[0].offset = 90;
    slots[0].direction = 0;
    Draw(1);
    EXPECT_TRUE(Red(At(0, 30)));      // the bar, 120 / 3 long, toward the rotator
    EXPECT_TRUE(White(At(0, 60)));
    slots[0].fixed = true;
    Draw(1);
    EXPECT_TRUE(White(At(0, 30)));
}

TEST_F(CompassTest, TheSectorBeyondTheStopsIsShaded) {
    struct Case {
        const char* name;
        int ccwLimit, rotation;
        double shaded, clear;   // bearings
    };
    const Case cases[] = {
        {"north stop, three quarters", 0, 270, 315, 200},
        {"stop at 90, three quarters", 90, 270, 45, 300},
        {"stop at 180, half", 180, 180, 90, 270},
        {"stop at 180, 300 degrees", 180, 300, 150, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slots[0] = Shown(c.clear, c.ccwLimit, c.rotation);
        Draw(1);
        EXPECT_TRUE(Shaded(At(c.shaded, 100)));
        EXPECT_TRUE(White(At(c.clear + 20, 100)));
    }
    const std::pair<int, int> none[] = {{0, 360}, {0, 0}, {0, 400}};
    for (const auto& [ccw, rotation] : none) {
        slots[0] = Shown(200, ccw, rotation);
        Draw(1);
        EXPECT_TRUE(White(At(315, 100)));
    }
    // Two rotators with different stops: no sector.
    slots[0] = Shown(200, 0, 270);
    slots[1] = Shown(200, 0, 180);
    Draw(2);
    EXPECT_TRUE(White(At(315, 100)));
}

TEST_F(CompassTest, PictureSizeFollowsTheScreensResolution) {
    struct Case { int compass, ppi, size; };
    const Case cases[] = {{2, 96, 240}, {3, 96, 360}, {1, 96, 240}, {2, 120, 320},
                          {3, 600, 1920}, {1, 10, 240}};
    for (const Case& c : cases) {
        EXPECT_EQ(Compass::PictureSize(c.compass, c.ppi), c.size) << c.compass << " " << c.ppi;
    }
}

TEST_F(CompassTest, AMissingPictureIsReplaced) {
    const wxBitmap picture = Compass::LoadPicture(4, "/nonexistent/compass.png", 96);
    ASSERT_EQ(picture.GetSize(), wxSize(200, 200));
    const wxImage i = picture.ConvertToImage();
    EXPECT_EQ(wxColour(i.GetRed(5, 5), i.GetGreen(5, 5), i.GetBlue(5, 5)), *wxBLACK);
    int yellow = 0;
    for (int y = 100; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (i.GetRed(x, y) > 200 && i.GetGreen(x, y) > 200 && i.GetBlue(x, y) < 60) ++yellow;
        }
    }
    EXPECT_GT(yellow, 20);
}

TEST_F(CompassTest, TheGeneratedPicturesAreFoundBesideTheProgram) {
    const char* bin = std::getenv("ZEVO_BIN_DIR");
    if (!bin) GTEST_SKIP() << "ZEVO_BIN_DIR not set";
    const wxString path = wxString::Format("%s/Compass/compass_360.png", bin);
    wxImage image;
    ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetSize(), wxSize(360, 360));
}

}  // namespace
