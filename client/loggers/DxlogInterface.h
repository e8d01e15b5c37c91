// Public. The DXLog.net interface (type 10, "Interface"). For now its radios, their registration and
// resending, and its settings dialog; the link to the logging program comes with its own issue.
#pragma once

#include "client/loggers/LoggerInterface.h"

class DxlogInterface : public LoggerInterface {
public:
    DxlogInterface();
};
