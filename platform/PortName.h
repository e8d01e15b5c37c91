// COM port names. Programs name their serial ports as the station's operators know them
// ("COM7"); this maps such a name to a device file. A "COMn" name (n 1 to 256, any case) is the
// link COMn in the ports folder when that link exists, else the n-th on-board port /dev/ttyS(n-1).
// A name beginning with "/dev/" is taken as it stands when it is a character device. Anything
// else is refused like a port that does not exist. Before a resolved port is opened it must be
// a terminal device (IsTerminalDevice). No wx here; all functions are thread-safe.
#pragma once

#include <string>

namespace platform {

/// The ports folder: $ZEVO_PORTS when set and not empty, else ~/.config/zevo/ports.
std::string PortsFolder();

/// Reads "COMn" (any case, n 1 to 256 written without leading zeros) into n. Pure.
bool ParseComName(const std::string& name, int& n);

/// Resolves name against the given ports folder (see above). Returns false, with devicePath
/// empty, for a name that names no port.
bool ResolvePortNameIn(const std::string& name, const std::string& portsFolder,
                       std::string& devicePath);

/// ResolvePortNameIn with PortsFolder().
bool ResolvePortName(const std::string& name, std::string& devicePath);

/// Whether the path, after following every link, is a terminal device: a character device
/// named /dev/tty... or /dev/pts/<number>. Port names come from the network and from
/// settings, so nothing else (a disk, /dev/watchdog, a plain file) is ever opened as a port.
/// Gives the path with its links followed in realPath.
bool IsTerminalDevice(const std::string& path, std::string& realPath);

}  // namespace platform
