// Public. The N1MM Logger interface (type 2, "Interface"). For now its radios, their registration and
// resending, and its settings dialog; the link to the logging program comes with its own issue.
#pragma once

#include "client/loggers/LoggerInterface.h"

class N1mmInterface : public LoggerInterface {
public:
    N1mmInterface();
};
