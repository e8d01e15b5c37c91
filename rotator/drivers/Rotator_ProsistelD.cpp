#include "rotator/drivers/Rotator_ProsistelD.h"

#include "rotator/TextFields.h"

namespace {
const std::string kStart("\x02" "AM\r" "\x02" "A?\r", 8);
const std::string kPoll("\x02" "AM\r", 4);
const std::string kStop("\x02" "AG997\r", 7);   // 997 is the controller's stop code
}  // namespace

bool Rotator_ProsistelD::DoInitialize() {
    Send(kStart);
    StartPolling();
    return true;
}

// The whole command, closing CR included, whatever the number of digits.
void Rotator_ProsistelD::DoRotate(int azimuth) { Send(FormatNumber("\x02" "AG%03d\r", azimuth)); }

void Rotator_ProsistelD::DoStop() { Send(kStop); }

void Rotator_ProsistelD::OnTimer() { Send(kPoll); }

void Rotator_ProsistelD::ParseLine(const std::string& line) {
    const auto fields = rotator::SplitFields(line, ',');
    if (fields.size() < 2 || fields[1] != "?") return;   // not a position reply
    int azimuth = 0;
    if (fields.size() < 4) {
        Bad("");
    } else if (!rotator::ParseNumber(fields[2], azimuth)) {
        Bad(line);
    } else {
        ReportPosition(azimuth);
    }
}
