#include "client/loggers/N1mmInterface.h"

N1mmInterface::N1mmInterface() : LoggerInterface(2, 2, "N1MM Logger Interface Configuration", 313, 434) {}
