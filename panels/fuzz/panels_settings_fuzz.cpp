// The panels' settings: the input as Tessel's settings file read through the program's own
// store (wxFileConfig), its colours and server keys, and the colours written back, which must
// read again as they were; and the input's first four lines as the server fields typed into
// Twirl's (and Tessel's) server dialog, whose numbers go into the Hello, which must be JSON the
// server reads.
#include <stdlib.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "json/Json.h"
#include "json/JsonLog.h"
#include "panels/common/PanelCodec.h"
#include "panels/common/PanelText.h"
#include "panels/common/tests/FakePanelHost.h"
#include "panels/tessel/TesselSettings.h"
#include "panels/tessel/app/WxIniStore.h"

namespace {

std::string g_folder;

// The scratch folder goes with the run.
void RemoveFolder() {
    std::remove((g_folder + "/tessel.ini").c_str());
    ::rmdir(g_folder.c_str());
}

bool SameColors(const TesselColors& a, const TesselColors& b) {
    return a.unavailable == b.unavailable && a.available == b.available &&
           a.selected == b.selected && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path;
    static const bool once = [] {
        wxInitialize();
        wxLog::EnableLogging(false);
        char folder[] = "/tmp/panels_settings_fuzz.XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        g_folder = folder;
        std::atexit(&RemoveFolder);
        path = g_folder + "/tessel.ini";
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    {
        WxIniStore store(path);
        const TesselColors colors = ReadColors(store);
        for (const char* key : {"Address", "Port", "Station", "Radio"}) {
            TextNumber(ReadServerSetting(store, "", key));
        }
        WriteColors(store, colors);
        if (!SameColors(ReadColors(store), colors)) std::abort();
    }
    {
        WxIniStore again(path);
        ReadColors(again);
    }

    ServerFields fields;
    std::string* parts[] = {&fields.address, &fields.port, &fields.station, &fields.radio};
    size_t start = 0;
    for (std::string* part : parts) {
        const size_t end = text.find('\n', start);
        *part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    TextNumber(fields.port);
    FakePanelHost host;
    PanelCodec codec(PanelVariant::Twirl, host);
    codec.SendHelloMessage(TextNumber(fields.station), TextNumber(fields.radio));
    Json parser(JsonMode::Server);
    JsonValue* root = nullptr;
    const int result = parser.ParseText(&root, host.sent.empty() ? std::string() : host.sent.back());
    Json::FreeDocument(&root);
    if (result != JSON_OK) std::abort();
    return 0;
}
