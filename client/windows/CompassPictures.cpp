// The program that draws the rotator display's compass pictures at build time: a compass rose
// with a mark every 5 degrees, a longer one every 10 and 30, the bearings every 30 degrees and
// the four cardinal letters, one PNG per picture size, transparent outside the dial.
//
//   compass_pictures <folder>   writes <folder>/compass_<size>.png for every size
//
// It needs no display: it draws into an image through the toolkit's Cairo renderer (font sizes
// in points, since pixel sizes would ask the screen for its resolution).
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/pen.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kSizes[] = {240, 320, 360, 480, 640, 960, 1440, 1920};
const char* const kCardinals[] = {"N", "E", "S", "W"};

wxPoint2DDouble At(double centre, double bearing, double radius) {
    const double a = bearing * M_PI / 180.0;
    return {centre + radius * std::sin(a), centre - radius * std::cos(a)};
}

bool Draw(int size, const std::string& path) {
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
    }
    {
        wxGraphicsContext* gc = wxGraphicsContext::Create(image);
        if (!gc) return false;
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const double c = size / 2.0;
        const double r = size / 2.0 - size / 120.0;
        const double line = std::max(1.0, size / 240.0);

        // The dial: a light face inside a dark ring.
        gc->SetPen(wxPen(wxColour(40, 48, 64), static_cast<int>(std::lround(line * 3))));
        gc->SetBrush(wxBrush(wxColour(246, 244, 236)));
        gc->DrawEllipse(c - r, c - r, 2 * r, 2 * r);

        // Marks every 5 degrees, longer every 10 and 30.
        for (int b = 0; b < 360; b += 5) {
            const double len = b % 30 == 0 ? r * 0.12 : b % 10 == 0 ? r * 0.08 : r * 0.045;
            const double width = b % 30 == 0 ? line * 2 : line;
            gc->SetPen(wxPen(wxColour(40, 48, 64), static_cast<int>(std::lround(width))));
            const wxPoint2DDouble outer = At(c, b, r - line * 2);
            const wxPoint2DDouble inner = At(c, b, r - line * 2 - len);
            gc->StrokeLine(outer.m_x, outer.m_y, inner.m_x, inner.m_y);
        }

        // Bearings every 30 degrees and the cardinal letters.
        const wxFont numbers(wxFontInfo(size / 26.0)
                                 .Family(wxFONTFAMILY_SWISS));
        const wxFont letters(wxFontInfo(size / 14.0)
                                 .Family(wxFONTFAMILY_SWISS)
                                 .Bold());
        for (int b = 0; b < 360; b += 30) {
            const bool cardinal = b % 90 == 0;
            const wxString text = cardinal ? wxString(kCardinals[b / 90]) : wxString::Format("%d", b);
            gc->SetFont(cardinal ? letters : numbers,
                        cardinal ? wxColour(150, 20, 20) : wxColour(40, 48, 64));
            double w = 0, h = 0;
            gc->GetTextExtent(text, &w, &h);
            const wxPoint2DDouble p = At(c, b, r * (cardinal ? 0.72 : 0.74));
            gc->DrawText(text, p.m_x - w / 2, p.m_y - h / 2);
        }

        // The centre: a small hub.
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(40, 48, 64)));
        const double hub = size / 60.0;
        gc->DrawEllipse(c - hub, c - hub, 2 * hub, 2 * hub);
        delete gc;
    }
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compass_pictures <folder>\n");
        return 2;
    }
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 1;
    wxImage::AddHandler(new wxPNGHandler);
    for (int size : kSizes) {
        const std::string path = std::string(argv[1]) + "/compass_" + std::to_string(size) + ".png";
        if (!Draw(size, path)) {
            std::fprintf(stderr, "compass_pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
