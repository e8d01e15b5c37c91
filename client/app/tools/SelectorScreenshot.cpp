// Draws an antenna selector window with a sample station's buttons and saves a picture of it:
//   selector_screenshot <file.png>      (needs a display; scripts/selector-screenshot runs it)
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdio>
#include <unistd.h>

#include "client/app/ClientFactory.h"
#include "client/windows/AntSelectorFrame.h"

namespace {

// Builds one button description; main uses kind 0 for antennas and 1 for functions, and row and
// column place the button on the selector grid.
ConfigurationItem Item(int kind, int id, const char* name, int row, int column) {
    ConfigurationItem item;
    item.kind = kind;
    item.id = id;
    item.shortName = name;
    item.row = row;
    item.column = column;
    return item;
}

// Lets the toolkit process events and repaint in 10 ms steps: Pump(1500) runs 150 rounds, and any
// ms below 10 runs none.
void Pump(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: selector_screenshot <file.png>\n");
        return 2;
    }
    wxDisableAsserts();
    wxApp::SetInstance(new wxApp());
    int toolkitArgc = 1;   // the file name is ours, not the toolkit's
    if (!wxEntryStart(toolkitArgc, argv)) return 1;
    wxTheApp->CallOnInit();
    // Registers the image handlers, among them the PNG handler that SaveFile needs below.
    wxInitAllImageHandlers();

    SelectorSettings settings;
    settings.name = "Run 1";
    settings.rows = 3;
    settings.columns = 4;
    settings.showradiointitle = true;
    settings.buttonconfig.buttonStyle = ButtonStyle::FLAT_ROUNDED_WITH_BORDER;
    settings.buttonconfig.selectShowsStripes = true;
    settings.buttonconfig.colours[1] = MakeColour(200, 230, 200);
    SelectorSink sink;
    bool open = false;
    auto* frame = new AntSelectorFrame(&open, "Run 1", settings, {}, &sink);

    // The message is reference counted; the AddRef here is paired with the Release after
    // SetConfig.
    auto* c = new MessageConfiguration(nullptr);
    c->AddRef();
    c->station = 1;
    c->radio = 1;
    c->lowerFrequency = 14000;
    c->upperFrequency = 14350;
    const char* antennas[] = {"Stack", "Top", "Bottom", "Vertical", "Bev NE", "Bev SW",
                              "Loop", "Dipole"};
    // Eight antennas fill two rows of four columns: i = 5 ("Bev SW") lands on row 1, column 1. The
    // two functions sit on row 2.
    for (int i = 0; i < 8; ++i) c->antennas.push_back(Item(0, i + 1, antennas[i], i / 4, i % 4));
    c->functions.push_back(Item(1, 20, "Swap", 2, 0));
    c->functions.push_back(Item(1, 21, "RX=TX", 2, 1));
    frame->SetConfig(c);
    c->Release();

    auto* s = new MessageState(nullptr);
    s->AddRef();
    s->station = 1;
    s->radio = 1;
    s->txId = 1;
    s->rxId = 5;
    s->txLongName = "4 over 4 stack";
    s->rxLongName = "Beverage north-east";
    // Entry i belongs to antenna i + 1. The 2 values fall on antenna 1 for TX and antenna 5 for
    // RX, the same antennas named by txId and rxId.
    const int tx[] = {2, 1, 1, 1, 0, 0, 1, 0}, rx[] = {1, 1, 1, 1, 2, 1, 1, 1};
    for (int i = 0; i < 8; ++i) s->antennas.push_back({i + 1, tx[i], rx[i], false});
    s->functions.push_back({20, 1});
    s->functions.push_back({21, 2});
    frame->SetState(*s);
    s->Release();

    frame->Show();
    // Gives the window time to appear and paint before its pixels are copied.
    Pump(1500);
    const wxSize size = frame->GetClientSize();
    wxBitmap picture(size.x, size.y);
    {
        wxClientDC screen(frame);
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const bool saved = picture.SaveFile(argv[1], wxBITMAP_TYPE_PNG);
    frame->Detach();
    frame->Destroy();
    wxEntryCleanup();
    // The exit status is 0 only when the PNG was written.
    return saved ? 0 : 1;
}
