// Test helpers for the antenna selection engine: what must hold after every step, whatever the
// station did. No two radios hold antennas that conflict under the selection rules, and
// every button shows what a selection would do.
//
//   EXPECT_EQ(testsupport::FindConflict(), "");
//   EXPECT_EQ(testsupport::FindButtonMismatch(*radio), "");
//
// Worker-thread state of the loaded model is read (and, for the trials, restored); nothing is
// committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAntenna;
class CRadio;

namespace testsupport {

/// The first two radios, in band or out of band, whose antennas conflict under the selection
/// rules (the antennas' own "Conflicts" lists, read both ways; a sub-receiver against its main
/// radio's transmit antenna by the "Fast" rule, an alternate receiver against its main radio's
/// receive antenna; shared transmit antennas with a fast transition between radios that inhibit
/// each other; members of one shared system), as text like "1/1 tx 3 with 1/2 rx 4"; empty when
/// there is none.
std::string FindConflict();

/// One promise broken: a short fixed label for its kind ("conflict", "tx-on-rxonly" …) and
/// what broke it.
struct Fault {
    std::string kind;
    std::string text;
};

/// Every promise about the radios' antennas that does not hold now, in band or out of band:
/// the conflicts FindConflict reports ("conflict", "alt-rx-vs-main-rx" and "sub-rx-vs-main-tx";
/// a receiver on the very antenna its main radio uses breaks no rule),
/// a receiver holding a transmit antenna ("receiver-has-tx"), transmitting on a receive-only
/// antenna ("tx-on-rxonly") or receiving on a transmit-only one ("rx-on-txonly"), an antenna
/// that serves the radio in none of its control ranges ("not-served"), and different transmit
/// and receive antennas without a fast transition ("tx-rx-not-fast").
std::vector<Fault> FindSafetyFaults();

/// Radio r's antenna a and radio h's antenna b may not be held together: the antennas' own
/// "Conflicts" lists name each other, and neither both radios use one shared system nor are
/// the two shared transmit antennas with a fast transition between radios that inhibit each
/// other (the exemptions of FindConflict).
bool ConflictBetween(const CAntenna* a, const CRadio& r, const CAntenna* b, const CRadio& h);

/// The antennas' own "Fast" lists, read both ways.
bool Fast(const CAntenna* a, const CAntenna* b);

/// A button's availability worked out as the selection defines it: up to three trial
/// selections per button, each scanning every radio (the way the server first computed it,
/// kept here to check the faster pass against).
void ReferenceAvailability(CAntenna& antenna, CRadio& radio, int32_t& tx, int32_t& rx);

/// The first antenna whose availability for the radio (all of its buttons asked for in one go)
/// differs from the reference, as text; empty when every button agrees.
std::string FindButtonMismatch(CRadio& radio);

}  // namespace testsupport
