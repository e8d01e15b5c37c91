// What the server does at start-up with its command line. No wx here: the application only
// acts on the result.
//
//   zevo-server                    empty document
//   zevo-server FILE               open FILE
//   zevo-server /last              open the most recent file, or an empty document when none
//   zevo-server *NAME              a restarting instance: wait for NAME's hand-over lock, then
//                                  start with an empty document
#pragma once

#include <string>
#include <vector>

struct ServerStartCommand {
    bool handover = false;      ///< started by a restarting instance
    std::string handoverName;   ///< the old instance's hand-over lock (may be empty or bad)
    bool open = false;          ///< open a configuration file at start
    std::string file;           ///< the file to open when open is set
};

/// args: the arguments after the program name. mostRecent: the first entry of the recent-file
/// list, or "" when the list is empty.
ServerStartCommand ParseServerCommandLine(const std::vector<std::string>& args,
                                          const std::string& mostRecent);
