#include "client/loggers/OrInterface.h"

OrInterface::OrInterface() : LoggerInterface(9, 2, "OmniRig Interface Configuration", 285, 296) {}
