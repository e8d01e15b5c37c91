// The benchkit program.
#include "benchkit/CBenchkitApp.h"

wxIMPLEMENT_APP(CBenchkitApp);
