// Bytes from a server through the panel clients: the streaming parser, the codec's envelope and
// readers, Tessel's layout, rotators and clicks, and Twirl's entry list, resynchronisation and
// knob steps. Nothing is sent (no connection); every message box is dropped.
#include <cstddef>
#include <cstdint>

#include "json/Json.h"
#include "panels/tessel/TesselPanel.h"
#include "panels/twirl/TwirlCore.h"

namespace {

class NullIni : public IniStore {
public:
    std::optional<std::string> Read(const std::string&, const std::string&) override { return std::nullopt; }
    void Write(const std::string&, const std::string&, const std::string&) override {}
};

class NullTesselView : public TesselView {
public:
    void ButtonChanged(int) override {}
    void RotatorButtonChanged(int) override {}
    void RotationChanged(int) override {}
    void RotatorsDeleted() override {}
    void ModeButtonsChanged() override {}
    void CaptionChanged(const std::string&) override {}
    void NameLinesChanged(const std::string&, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
    void PostConnect() override {}
    bool AskServer(ServerFields&) override { return false; }
    void EndProgram() override {}
    void WatchSocket(int) override {}
};

class NullTwirlView : public TwirlView {
public:
    void NameLinesChanged(const std::string&, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
    void EndProgram() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    {
        NullIni ini;
        NullTesselView view;
        TesselPanel panel(view, ini, "Tessel");
        Json parser(JsonMode::Server);
        // In two pieces, as reads would bring it.
        const size_t half = size / 2;
        panel.Codec().Feed(parser, bytes, half);
        panel.Codec().Feed(parser, bytes + half, size - half);
        for (int slot = 0; slot < TesselPanel::kSlots; ++slot) {
            panel.OnEntryClicked(slot);
            panel.OnEntryDoubleClicked(slot);
        }
        for (int r = 0; r < TesselPanel::kMaxRotators; ++r) panel.TurnRotator(r, 90);
    }
    {
        NullTwirlView view;
        TwirlCore twirl(view);
        Json parser(JsonMode::Server);
        twirl.Codec().Feed(parser, bytes, size);
        for (int change : {-1, 1, -3, 7}) twirl.OnKnobPosition(change);
        twirl.OnKnobButton(true);
        twirl.OnKnobPosition(-1);
        twirl.OnKnobButton(false);
    }
    return 0;
}
