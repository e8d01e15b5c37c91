// The server's window icons, drawn at start: one per status index (0 every switch operational,
// 1 and 2 not), each at the small and the large size.
#pragma once

#include <wx/iconbndl.h>

/// The icon bundle of a status index; an index outside 0..2 gives the bundle of 2.
wxIconBundle ServerStatusIcons(int index);
