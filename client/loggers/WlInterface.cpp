#include "client/loggers/WlInterface.h"

WlInterface::WlInterface() : LoggerInterface(4, 4, "WriteLog Interface Configuration", 285, 531) {}
