// Public. The OmniRig interface (type 9, "Interface"). For now its radios, their registration and
// resending, and its settings dialog; the link to the logging program comes with its own issue.
#pragma once

#include "client/loggers/LoggerInterface.h"

class OrInterface : public LoggerInterface {
public:
    OrInterface();
};
