// Public. GTK, GDK and cairo functions that wx has no call for, looked up in the process: the
// toolkit is already loaded by wx, so the client is not linked against its development files
// and needs none of its headers. Any thread.
#pragma once

#include <dlfcn.h>

/// The function of that name, of type F (a function type, such as int(void*)); null when the
/// process has none (another toolkit, or a GTK without it).
template <typename F>
F* GtkFunction(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}
