#include "client/loggers/WtInterface.h"

WtInterface::WtInterface() : LoggerInterface(3, 2, "Win-Test Interface Configuration", 285, 433) {}
