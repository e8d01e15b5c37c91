// The benchkit program.
#include "benchkit/CBenchkitApp.h"
#include "platform/wx/TerminationSignals.h"

wxIMPLEMENT_APP_NO_MAIN(CBenchkitApp);

int main(int argc, char** argv) {
    // SIGTERM and Ctrl-C close the window as Exit does, so the port closes in order.
    CloseOnTerminationSignals();
    return wxEntry(argc, argv);
}
