// Public. SIGTERM and SIGINT end a program that has a window as its Exit command does, so
// that it shuts down in order and keeps its settings.
//
// Call CloseOnTerminationSignals first in main, before any thread starts: the two signals are
// blocked in the calling thread, and so in every thread started after it, and taken by a
// thread of their own, which hands the close to the user-interface thread. (The toolkit's own
// handler waits for an idle event that an idle program never gets, and is not seen at all
// while a dialog runs.) A modal dialog that is open is cancelled first, and the main window
// is closed only once every modal loop has returned, so nothing is destroyed under the code
// that opened the dialog.
#pragma once

void CloseOnTerminationSignals();
