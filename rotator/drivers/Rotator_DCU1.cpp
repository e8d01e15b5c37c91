#include "rotator/drivers/Rotator_DCU1.h"

namespace {
constexpr int kExecuteDelayMs = 200;   // between setting the heading and starting the turn
}

bool Rotator_DCU1::DoInitialize() { return true; }

void Rotator_DCU1::DoRotate(int azimuth) {
    Send(FormatNumber("AP1%03d;", azimuth));
    StartOnce(kExecuteDelayMs);
}

void Rotator_DCU1::OnTimer() { Send("AM1;"); }
