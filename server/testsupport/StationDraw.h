// Test helper: a station file drawn at random from the whole station-file grammar, for random
// runs of the antenna engine. One seed gives one station: two to six main radios (one or two
// per station) with sub-receivers and alternate receivers, every kind of inhibit, five to
// forty-odd antennas on two to four bands with one or two control ranges each (half bands,
// ranges spanning bands) serving only some radios, conflicts (most antennas with themselves),
// "Fast" pairs, receive-only, transmit-only, shared transmit, no-select and no-history
// antennas, alternates and chains of them, overrides, an exclusive system, an additive system
// with its combined antenna (now and then both parts of one parent system), a shared system
// with its Share function (either system now and then turned by an electrical rotator),
// scenarios with conditions and conflicts, relative antennas, and every operator function;
// on request, for a share of the seeds, a switch box (drawn from a stream of its own).
// A wide station (drawn apart: another station than the seed's narrow one) has three to six
// main radios and nine radios at most, receivers included, more of them alternate receivers
// (most of them active), radios served by many antennas and radios by few, five to twenty-odd
// antennas with more alternates, and mostly one or two additive systems, one part of each an
// alternate of another antenna where one is free (in conflict with that antenna).
//
//   testsupport::DrawnStation s = testsupport::DrawStation(17);
//   testsupport::LoadConfigText(s.text);   // loads without a configuration error
//
// Pure: builds text, touches no global record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Band {
    int32_t lower, upper;
};

struct DrawnStation {
    std::string text;            ///< the station file, one antenna, radio or function a line
    std::vector<Band> bands;     ///< the bands its antennas were drawn around
    int electricalRotator = -1;  ///< the ID of its electrical rotator, -1 without one
    int antennas = 0;            ///< how many antennas it has
    /// With a switch box: the main radios on the ports of ZEVO switch 1, and every antenna with
    /// a relay of its own (some with a receive relay of their own too, some with persistent
    /// relays, which name no antenna); the antenna ID each relay 0 to 63 of switch 1 names, 0
    /// for none. Empty without a switch.
    std::vector<int> relayAntennas;
};

/// The station of a seed; the same seed always gives the same station. With offerSwitch, a
/// share of the stations (small enough for the switch's 62 antenna slots) puts its main radios
/// on a switch box; the rest of the station stays as the seed draws it without one.
DrawnStation DrawStation(unsigned seed, bool offerSwitch = false, bool wide = false);

/// Frequencies outside every band of the list, spread from the low end of the short waves to
/// two metres.
std::vector<int32_t> FrequenciesOutside(const std::vector<Band>& bands);

}  // namespace testsupport
