// Public. The one place that names the classes of the configurable objects, and the set-up that
// connects the core to the wx shell (settings file, object factory, sockets, network dialog,
// log sinks).
#pragma once

class Configurable;

/// The object of a type code 2 to 7, 9 or 10; null for any other.
Configurable* CreateClientConfigurable(int type);

/// Installs everything the core needs from the shell. Idempotent.
void InstallClientShell();
