// The button's prepared images, drawn into bitmaps and sampled where the styles differ: fill and
// split halves, rounded corners, borders, the 3D bevel, stripes, merged halves, pressed and
// rollover faces, and the blank disabled cell; images kept per state pair match fresh ones.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/windows/Button.h"
#include "client/windows/WxStyle.h"
#include "client/tests/WxTestSupport.h"

namespace {

// Draws Button objects on a frame coloured (10, 20, 30) and reads pixels back from their normal,
// rollover and pressed bitmaps to check each style's fill, borders, bevel, split halves, stripes
// and label placement. The ButtonImages fixture owns the parent frame and one shared ButtonStyle.
// Draw builds a new Button from that style, sets txState and rxState, calls ApplyStyle and returns
// the normal image, so style fields must be set before each Draw. Faces flattens all three images
// into strings, so the images kept for a state pair can be compared byte for byte with those of a
// freshly drawn button, while Rebuilds tells a reused pair from a redrawn one.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new wxtest::Environment);
using wxtest::Pixel;

// Red sits in the low byte, as in Grey and Rgb. This is the frame colour set in SetUp, so a pixel
// equal to it shows the window rather than the button.
constexpr unsigned kBackground = 10 | 20 << 8 | 30 << 16;
// These are the fills the cases expect per state; for example, tx 1 and rx 1 fill with kAvailable,
// while tx 2 and rx 0 put kSelected in the upper half and kUnavailable in the lower.
constexpr unsigned kUnavailable = 16579836, kAvailable = 15790320, kSelected = 13158600;
// This is never compared as a value: the sample loop treats it as a marker and only checks that
// red is below 200.
constexpr unsigned kCorner = 0xFFFFFFFF;   // a rounded corner: mostly the window's colour
// Both stripes take kTopStripe unless useBottomStripeColor gives the lower one kBottomStripe.
constexpr unsigned kTopStripe = 240, kBottomStripe = 8421616;

// Grey(172) puts 172 into all three bytes: 172 | 172 << 8 | 172 << 16.
unsigned Grey(int level) { return level | level << 8 | level << 16; }

// Packs a wxColour the same way, so ChangeLightness results can be compared with Pixel values.
unsigned Rgb(const wxColour& c) { return c.Red() | c.Green() << 8 | c.Blue() << 16; }

// The three images a button shows, as bytes (colour, then alpha when there is one).
std::vector<std::string> Faces(const Button& b) {
    std::vector<std::string> faces;
    // The order is fixed as normal, rollover, pressed, so two Faces vectors compare image by
    // image.
    for (const wxBitmap* bitmap : {&b.NormalImage(), &b.RolloverImage(), &b.PressedImage()}) {
        const wxImage image = bitmap->ConvertToImage();
        const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
        // RGB data is three bytes per pixel; alpha adds one byte per pixel after it, so an image
        // with alpha never equals one without.
        std::string bytes(reinterpret_cast<const char*>(image.GetData()), pixels * 3);
        if (image.HasAlpha()) bytes.append(reinterpret_cast<const char*>(image.GetAlpha()), pixels);
        // The size prefix stops images of different shapes but equal bytes from comparing equal.
        faces.push_back(std::to_string(image.GetWidth()) + "x" +
                        std::to_string(image.GetHeight()) + ":" + bytes);
    }
    return faces;
}

class ButtonImages : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "buttons");
        parent->SetBackgroundColour(wxColour(10, 20, 30));
        // Every test starts with antenna roles; a test that wants other roles sets them before
        // drawing.
        style.colourRoles = &AntennaButtonRoles;
    }
    void TearDown() override {
        // The null check covers a SetUp that ended before the frame was made. Buttons made by a
        // test are the frame's children and go with it.
        if (parent) parent->Destroy();
        wxtest::Pump();
    }
    // A button drawn with the style and states; its normal image.
    wxImage Draw(int tx, int rx, const wxString& label = "x") {
        // Each call makes another Button, and earlier ones stay on the frame until TearDown, so a
        // test may call Draw several times.
        button = new Button(parent, wxID_ANY, label, style);
        button->txState = tx;
        button->rxState = rx;
        // The states are set first because ApplyStyle draws the images for the states it finds.
        button->ApplyStyle();
        return button->NormalImage().ConvertToImage();
    }
    // The images of a button drawn anew with the style, label and states.
    std::vector<std::string> FreshFaces(int tx, int rx, const wxString& label) {
        Draw(tx, rx, label);
        const std::vector<std::string> faces = Faces(*button);
        // The fresh button is destroyed at once and the member cleared, so only the kept button
        // lives on and no stale pointer remains.
        button->Destroy();
        button = nullptr;
        return faces;
    }
    wxFrame* parent = nullptr;
    Button* button = nullptr;
    ButtonStyle style;
};

TEST_F(ButtonImages, EachStyleFillsItsShape) {
    struct Sample {
        int x, y;
        unsigned colour;
    };
    struct Case {
        const char* name;
        int buttonStyle;
        std::vector<Sample> samples;   // on a 75 x 23 button, tx 1 and rx 1
    };
    const Case cases[] = {
        {"flat", 0, {{2, 2, kAvailable}, {0, 0, kAvailable}, {74, 22, kAvailable}}},
        {"flat rounded: corners show the window", 1, {{0, 0, kCorner}, {3, 11, kAvailable}}},
        {"flat with border", 2, {{0, 11, Grey(172)}, {37, 0, Grey(172)}, {3, 3, kAvailable}}},
        {"flat rounded with border", 3, {{0, 0, kCorner}, {37, 0, Grey(172)}, {3, 11, kAvailable}}},
        {"3D bevel", 4, {{37, 0, Grey(255)}, {37, 1, Grey(227)}, {74, 11, Grey(105)},
                         {73, 11, Grey(160)}, {5, 5, kAvailable}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style.buttonStyle = c.buttonStyle;
        const wxImage image = Draw(1, 1);
        // The default size is 75 x 23, so the sample at 74, 22 is the bottom-right pixel.
        ASSERT_EQ(image.GetWidth(), 75);
        ASSERT_EQ(image.GetHeight(), 23);
        for (const Sample& s : c.samples) {
            // The corner marker switches from an exact match to a looser check, because
            // anti-aliasing blends the frame colour into the corner.
            if (s.colour == kCorner) {
                // Anti-aliased: the window's colour shows through the rounded corner.
                EXPECT_LT(image.GetRed(s.x, s.y), 200) << "at " << s.x << "," << s.y;
            } else {
                EXPECT_EQ(Pixel(image, s.x, s.y), s.colour) << "at " << s.x << "," << s.y;
            }
        }
    }
}

TEST_F(ButtonImages, SplitHalvesStripesAndMergedStates) {
    struct Case {
        const char* name;
        int tx, rx;
        bool noSplit, stripes, bottomColour;
        unsigned upper, lower;          // at x 3, y 3 and y 20
        unsigned topStripe, bottomStripe;   // at x 37, y 6 and y 17; 0 = no stripe
    };
    const Case cases[] = {
        {"upper transmit, lower receive", 2, 0, false, false, false, kSelected, kUnavailable, 0, 0},
        {"merged: the higher state everywhere", 1, 2, true, false, false, kSelected, kSelected, 0, 0},
        {"stripes on the available colour", 2, 2, false, true, false, kAvailable, kAvailable,
         kTopStripe, kTopStripe},
        {"bottom stripe in its own colour", 0, 2, false, true, true, kUnavailable, kAvailable, 0,
         kBottomStripe},
        {"merged halves keep the receive stripe", 1, 2, true, true, false, kAvailable, kAvailable,
         0, kTopStripe},
    };
    // For example, tx 1 and rx 2 with noSplit and stripes fill both halves with kAvailable, draw
    // nothing at y 6, and draw kTopStripe at y 17.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style.noSplitColor = c.noSplit;
        style.selectShowsStripes = c.stripes;
        style.useBottomStripeColor = c.bottomColour;
        const wxImage image = Draw(c.tx, c.rx);
        EXPECT_EQ(Pixel(image, 3, 3), c.upper);
        EXPECT_EQ(Pixel(image, 3, 20), c.lower);
        // A zero topStripe means no stripe is expected there, so the pixel only has to differ from
        // kTopStripe.
        if (c.topStripe) { EXPECT_EQ(Pixel(image, 37, 6), c.topStripe); }
        if (!c.topStripe) { EXPECT_NE(Pixel(image, 37, 6), kTopStripe); }
        if (c.bottomStripe) { EXPECT_EQ(Pixel(image, 37, 17), c.bottomStripe); }
        EXPECT_NE(Pixel(image, 9, 6), kTopStripe) << "stripes start at x 10";
    }
}

TEST_F(ButtonImages, ButtonsWithoutBottomStripeNeverSplit) {
    style.colourRoles = &FunctionButtonRoles;
    // With FunctionButtonRoles, tx 2 and rx 0 give kSelected in the lower half too, and txState
    // stays 2 rather than being rewritten.
    const wxImage image = Draw(2, 0);
    EXPECT_EQ(Pixel(image, 3, 20), kSelected);
    EXPECT_EQ(button->txState, 2);
}

TEST_F(ButtonImages, PressedAndRolloverFaces) {
    // Rollover: each channel + (136 - 128); pressed from the rollover colours, darkened.
    Draw(1, 1);
    EXPECT_EQ(Pixel(button->RolloverImage().ConvertToImage(), 3, 3), Grey(248));
    EXPECT_EQ(Pixel(button->PressedImage().ConvertToImage(), 3, 3),
              Rgb(wxColour(248, 248, 248).ChangeLightness(90)));
    // A dark button is lightened when pressed.
    style.colours[1] = 0x101010;
    style.colours[6] = Grey(128);
    Draw(1, 1);
    EXPECT_EQ(Pixel(button->PressedImage().ConvertToImage(), 3, 3),
              Rgb(wxColour(16, 16, 16).ChangeLightness(120)));
    // "3D" keeps its colours and inverts the bevel.
    style.buttonStyle = ButtonStyle::THREE_D;
    Draw(1, 1);
    const wxImage pressed = button->PressedImage().ConvertToImage();
    // The unpressed 3D case has 255 at the top edge and 105 at the right edge; pressed, they swap,
    // while the fill stays the unshifted (16, 16, 16).
    EXPECT_EQ(Pixel(pressed, 5, 5), Grey(16));
    EXPECT_EQ(Pixel(pressed, 37, 0), Grey(105));
    EXPECT_EQ(Pixel(pressed, 74, 11), Grey(255));
}

TEST_F(ButtonImages, BlankLabelIsADisabledCellOfTheWindowColour) {
    style.selectShowsStripes = true;
    // Even with stripes on and both states at 2, an empty label leaves every sampled point, the
    // stripe rows included, in the frame colour.
    const wxImage image = Draw(2, 2, "");
    EXPECT_FALSE(button->IsEnabled());
    for (auto [x, y] : {std::pair{0, 0}, {37, 6}, {37, 11}, {74, 22}}) {
        EXPECT_EQ(Pixel(image, x, y), kBackground);
    }
}

TEST_F(ButtonImages, NewButtonsStartByTheirRolesAndRedrawOnlyOnChange) {
    Draw(0, 0);
    Button* antenna = new Button(parent, wxID_ANY, "a", style);
    EXPECT_EQ(antenna->txState, 0);
    ButtonStyle onOff;
    onOff.colourRoles = &FunctionButtonRoles;
    Button* toggle = new Button(parent, wxID_ANY, "TX", onOff);
    // Function roles start a button at 1, 1 where antenna roles start at 0, and both take the
    // default size of 75 x 23.
    EXPECT_EQ(toggle->txState, 1);
    EXPECT_EQ(toggle->rxState, 1);
    EXPECT_EQ(toggle->GetSize(), wxSize(75, 23));

    // An ApplyStyle with the same states and style draws nothing; a state change, or a change made
    // to the shared style, each cost exactly one drawing.
    const int drawn = antenna->Rebuilds();
    antenna->ApplyStyle();
    EXPECT_EQ(antenna->Rebuilds(), drawn);
    antenna->txState = 2;
    antenna->ApplyStyle();
    EXPECT_EQ(antenna->Rebuilds(), drawn + 1);
    style.width = 90;   // the shared style changed: picked up at the next ApplyStyle
    antenna->ApplyStyle();
    EXPECT_EQ(antenna->Rebuilds(), drawn + 2);
    EXPECT_EQ(antenna->GetSize(), wxSize(90, 23));
}

TEST_F(ButtonImages, KeptStatePairsShowWhatAFreshDrawingShows) {
    struct Step {
        int tx, rx;
        int draws;   // drawings so far: a pair among the last four kept is not drawn again
    };
    // Four pairs fill what is kept; (1,2) then replaces the least recent (2,1), whose return
    // is drawn anew into the images of (0,2).
    const Step steps[] = {{1, 1, 1}, {2, 1, 2}, {1, 1, 2}, {2, 1, 2}, {0, 2, 3}, {2, 2, 4},
                          {1, 1, 4}, {1, 2, 5}, {2, 1, 6}, {1, 1, 6}, {2, 2, 6}, {0, 2, 7}};
    struct Look {
        const char* name;
        int buttonStyle;
        bool stripes, noSplit;
    };
    const Look looks[] = {{"flat with stripes", ButtonStyle::FLAT, true, false},
                          {"rounded with border", ButtonStyle::FLAT_ROUNDED_WITH_BORDER, false,
                           false},
                          {"3D, merged halves", ButtonStyle::THREE_D, false, true}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        style.buttonStyle = look.buttonStyle;
        style.selectShowsStripes = look.stripes;
        style.noSplitColor = look.noSplit;
        auto* kept = new Button(parent, wxID_ANY, "Ant 7", style);
        // Counting from here leaves out any drawing the constructor makes, so the draw counts in
        // steps start at the first ApplyStyle.
        const int before = kept->Rebuilds();
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "tx " << step.tx << " rx " << step.rx);
            kept->txState = step.tx;
            kept->rxState = step.rx;
            kept->ApplyStyle();
            EXPECT_EQ(kept->Rebuilds() - before, step.draws);
            // FreshFaces draws a separate button with the same style. The kept images must match
            // it byte for byte whether the pair was reused, drawn for the first time, or drawn
            // again after being dropped.
            EXPECT_EQ(Faces(*kept), FreshFaces(step.tx, step.rx, "Ant 7"));
        }
        kept->Destroy();
    }
}

TEST_F(ButtonImages, LabelStyleAndWindowColourChangesDropKeptImages) {
    struct Case {
        const char* name;
        std::function<void(ButtonStyle&, wxString&)> change;
    };
    const Case cases[] = {
        {"label", [](ButtonStyle&, wxString& label) { label = "Ant 8"; }},
        {"text colour", [](ButtonStyle& s, wxString&) { s.textColor = 0x0000C0; }},
        {"font", [](ButtonStyle& s, wxString&) { s.textFont = "Sans Bold 12"; }},
        {"selected colour", [](ButtonStyle& s, wxString&) { s.colours[2] = 0x00A000; }},
        {"rollover tint", [](ButtonStyle& s, wxString&) { s.colours[6] = 0x606060; }},
        {"roles: no rollover",
         [](ButtonStyle& s, wxString&) { s.colourRoles = &FunctionButtonRoles; }},
        {"window colour", [this](ButtonStyle&, wxString&) {
             parent->SetBackgroundColour(wxColour(200, 0, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The style and frame colour are reset for each case, so only that case's change is in
        // effect.
        style = ButtonStyle{};
        style.colourRoles = &AntennaButtonRoles;
        style.buttonStyle = ButtonStyle::FLAT_ROUNDED;   // the window's colour shows at the corners
        parent->SetBackgroundColour(wxColour(10, 20, 30));
        wxString label = "Ant 7";
        auto* kept = new Button(parent, wxID_ANY, label, style);
        // Drawing 2, 2 and then 1, 1 leaves 2, 2 among the kept pairs when the change is made.
        kept->txState = kept->rxState = 2;
        kept->ApplyStyle();
        const std::vector<std::string> old = Faces(*kept);
        kept->txState = kept->rxState = 1;
        kept->ApplyStyle();
        // Back to the kept pair after the change: drawn anew, as a fresh button shows it.
        c.change(style, label);
        // The label member is set directly, so a label change reaches the button the same way a
        // style change does.
        kept->label = label;
        kept->txState = kept->rxState = 2;
        const int before = kept->Rebuilds();
        kept->ApplyStyle();
        // Although 2, 2 was kept, the change forces exactly one new drawing rather than reuse.
        EXPECT_EQ(kept->Rebuilds(), before + 1);
        const std::vector<std::string> now = Faces(*kept);
        // The change must show in the pixels, or this case would not prove that the kept images
        // were dropped.
        EXPECT_NE(now, old);
        EXPECT_EQ(now, FreshFaces(2, 2, label));
        kept->Destroy();
    }
}

TEST_F(ButtonImages, PlacedLabelDrawsWhatDrawLabelDraws) {
    // The label is measured once in a scratch DC; each face then only draws it.
    auto bytes = [](const wxBitmap& b) {
        const wxImage image = b.ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()),
                           static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3);
    };
    // The labels cover one character, a label wider than the button, two lines, a leading empty
    // line, and an empty label.
    const wxString labels[] = {"x", "Ant 7", "A label much wider than the button", "two\nlines",
                               "\nafter a blank line", "W", ""};
    const char* const fonts[] = {"", "Sans Bold 12", "Serif Italic 7"};
    const wxSize sizes[] = {{75, 23}, {40, 41}};
    for (const char* fontDescription : fonts) {
        const wxFont font = FontFromDescription(fontDescription);
        for (const wxSize& size : sizes) {
            for (const wxString& label : labels) {
                SCOPED_TRACE(testing::Message() << "'" << label << "' in '" << fontDescription
                                                << "' on " << size.x << "x" << size.y);
                const wxRect rect(size);
                Button::LabelPlacement placement;
                {
                    wxBitmap scratch(1, 1);
                    wxMemoryDC dc(scratch);
                    dc.SetFont(font);
                    placement = Button::PlaceLabel(dc, label, rect);
                }
                wxBitmap expected(size), placed(size);
                for (wxBitmap* b : {&expected, &placed}) {
                    wxMemoryDC dc(*b);
                    // Both bitmaps get the same background, font and text colour, so only where
                    // the label lands can differ.
                    dc.SetBackground(wxBrush(wxColour(240, 230, 140)));
                    dc.Clear();
                    dc.SetFont(font);
                    dc.SetTextForeground(wxColour(20, 40, 160));
                    if (b == &expected) {
                        // The reference is wxWidgets' own DrawLabel, centred in the same
                        // rectangle.
                        dc.DrawLabel(label, rect, wxALIGN_CENTRE);
                    } else {
                        Button::DrawPlacedLabel(dc, placement);
                    }
                }
                EXPECT_EQ(bytes(placed), bytes(expected));
            }
        }
    }
}

}  // namespace
