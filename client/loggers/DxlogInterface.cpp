#include "client/loggers/DxlogInterface.h"

DxlogInterface::DxlogInterface() : LoggerInterface(10, 2, "DXLog Interface Configuration", 313, 423) {}
