// Public. The WriteLog interface (type 4, "Interface"). For now its radios, their registration and
// resending, and its settings dialog; the link to the logging program comes with its own issue.
#pragma once

#include "client/loggers/LoggerInterface.h"

class WlInterface : public LoggerInterface {
public:
    WlInterface();
};
