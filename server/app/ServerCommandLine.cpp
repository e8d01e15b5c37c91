#include "server/app/ServerCommandLine.h"

namespace {

constexpr const char* kLastSwitch = "/last";

}  // namespace

ServerStartCommand ParseServerCommandLine(const std::vector<std::string>& args,
                                          const std::string& mostRecent) {
    ServerStartCommand cmd;
    if (args.empty()) return cmd;

    // The first argument that is neither the switch nor an option names the file.
    bool last = false;
    for (const auto& a : args) {
        if (a == kLastSwitch) {
            last = true;
        } else if (!cmd.open && !a.empty() && a[0] != '-') {
            cmd.open = true;
            cmd.file = a;
        }
    }

    if (!args[0].empty() && args[0][0] == '*') {
        cmd.handover = true;
        cmd.handoverName = args[0].substr(1);
        cmd.open = false;
        cmd.file.clear();
    }
    // Only an argument that is the switch itself counts: a path such as "/lastyear.zevo"
    // names a file.
    if (last) {
        cmd.open = !mostRecent.empty();
        cmd.file = mostRecent;
    }
    return cmd;
}
