// The emulated switch firmware, driven as a host drives a box: bytes in, replies and reports
// out, with the transmit inputs played in between. Each table row is one script.
#include "emulator/CSwitchFirmware.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emulator::CSwitchFirmware;
using emulator::SwitchDisplay;

// Appends every reply to one string, so a script's replies compare as a single text. It keeps only
// the latest display and a count of how many were shown.
class RecordingHost : public emulator::ISwitchHost {
public:
    void Send(const std::string& reply) override { sent += reply; }
    void ShowOutputs(const SwitchDisplay& d) override {
        display = d;
        ++shows;
    }
    std::string sent;
    SwitchDisplay display;
    int shows = 0;
};

// One step of a script: bytes from the host, or a transmit input of the station going on/off.
struct Step {
    std::string bytes;
    // A station of 0 is what makes a step a byte step in Run.
    int station = 0;
    bool on = false;
};
// A byte step: station stays 0, so Run hands the bytes to Receive as one write.
Step B(std::string bytes) { return Step{std::move(bytes), 0, false}; }
// A transmit-input step; its bytes stay empty.
Step Tx(int station, bool on) { return Step{"", station, on}; }

// One fresh firmware per script, reset as on opening. Whatever the reset sent is dropped, so the
// first Run returns only the script's own replies.
struct Box {
    Box() {
        fw.Reset();   // as the dialog does when it opens the link
        host.sent.clear();
    }
    // Returns and empties the replies gathered since the last Run. A setup Run followed by a query
    // Run therefore isolates the query's answer.
    std::string Run(const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            if (s.station != 0) fw.SetTransmit(s.station, s.on);
            else fw.Receive(s.bytes.data(), s.bytes.size());
        }
        std::string out;
        out.swap(host.sent);
        return out;
    }
    RecordingHost host;
    // Declared after host, so the host already exists when the firmware is built with a reference
    // to it.
    CSwitchFirmware fw{host};
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    std::string replies;
};

// Each row gets its own Box, so no table, mode or flag carries over from one row to the next.
void RunTable(const std::vector<ScriptCase>& table) {
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        Box box;
        EXPECT_EQ(box.Run(c.steps), c.replies);
    }
}

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

TEST(CSwitchFirmware, FramesCommands) {
    // The bytes 0x80, 0xFF and 0xC3 between the poll letter and ";" are dropped, leaving "';",
    // which before operate mode answers ".;".
    const std::string high = "'\x80\xff\xc3;";
    RunTable({
        {"poll before operate mode", {B("';")}, ".;"},
        {"poll in operate mode", {B("*1;';")}, "';"},
        {"$ discards a partial command", {B("!1T$';")}, ".;"},
        {"$ before a command", {B("$';$*0;$';")}, ".;.;"},
        {"line ends and control bytes are dropped", {B("'\r\n\t\x01;")}, ".;"},
        {"bytes from 0x80 are dropped", {B(high)}, ".;"},
        {"several commands in one write", {B(":;\"I;")}, ":1010;\"I;"},
        {"a command split over writes", {B(":"), B("4"), B("2"), B(";")}, ":10142;"},
        {"semicolon alone", {B(";")}, "?U;"},
        {"digit as command", {B("0;")}, "?U;"},
        {"letter as command", {B("A;a;")}, "?U;?U;"},
        {"braces as command", {B("{;};")}, "?U;?U;"},
        {"other punctuation", {B("+;<;>;?;`;")}, "?U;?U;?U;?U;?U;"},
        {"memory commands are ignored", {B("#0;#1f;#X;#7FF;")}, ""},
        {"delays are accepted", {B("[10;]5;\\150;")}, ""},
    });
}

TEST(CSwitchFirmware, HoldsAtMost128CharactersPerCommand) {
    // "!0X0" and 123 relay digits and ";" is exactly 128 characters: stored and carried out.
    const std::string fits = "!0X0" + Repeat('0', 123) + ";";
    ASSERT_EQ(fits.size(), 128u);
    // One character more never reaches the buffer: the command is refused at its ";".
    const std::string tooLong = "!0X0" + Repeat('0', 124) + ";";
    // A 5003-character command is refused whole with one "?F;" at its ";". So "*1" never enters
    // operate mode and the poll still answers ".;".
    const std::string huge = "*1" + Repeat('A', 5000) + ";";
    // In "one too many" the refused "!0X0..." sets no common relay, so the relay report after it
    // is all zero.
    RunTable({
        {"exactly full", {B("*1;"), B(fits), B("|;")}, "|00000000001;"},
        {"one too many", {B("*1;"), B(tooLong), B("|;")}, "?F;|00000000000;"},
        {"far too long, nothing is carried out", {B(huge), B("';")}, "?F;.;"},
        {"the next command is whole again", {B(tooLong), B("';")}, "?F;.;"},
        {"$ ends the overflow without a reply", {B(Repeat('x', 300)), B("$';")}, ".;"},
    });
}

TEST(CSwitchFirmware, AnswersIdentityAndKeepsUnitId) {
    // The reply is ":", the version digits "101" and the unit ID in decimal: ID 42 gives ":10142;"
    // and ":05;" stores 5, giving ":1015;". A bad argument answers "?A;" and keeps the old ID.
    RunTable({
        {"identity after reset", {B(":;")}, ":1010;"},
        {"one digit", {B(":7;:;")}, ":1017;:1017;"},
        {"two digits", {B(":42;")}, ":10142;"},
        {"leading zero", {B(":05;")}, ":1015;"},
        {"first not a digit", {B(":42;:x;:;")}, ":10142;?A;:10142;"},
        {"second not a digit keeps the ID", {B(":42;:4x;:;")}, ":10142;?A;:10142;"},
        {"second below 0 keeps the ID", {B(":42;:4/;:;")}, ":10142;?A;:10142;"},
        {"three digits", {B(":42;:123;:;")}, ":10142;?A;:10142;"},
        {"reset clears the ID", {B(":42;*0;:;")}, ":10142;:1010;"},
    });
}

TEST(CSwitchFirmware, CarriesOutModeLetters) {
    // Letters before the mode digit take effect, uppercase on and lowercase off, so "*Aa1;" ends
    // with antenna reports off. Letters after the digit are ignored.
    RunTable({
        {"bad letter then operate", {B("*Q1;';")}, "?A;';"},
        {"letters after a reset are ignored", {B("*A0T;*1;!1T5;"), Tx(1, true)}, ""},
        {"letters after operate are ignored", {B("*1A;!1T5;")}, ""},
        {"antenna reports", {B("*A1;!1T5;")}, "!1S5;"},
        {"antenna reports off again", {B("*Aa1;!1T5;")}, ""},
        {"accepted letters", {B("*IiRr;';")}, ".;"},
        {"no letters", {B("*;';")}, ".;"},
        {"reset leaves operate mode", {B("*1;*0;';")}, ".;"},
    });
}

TEST(CSwitchFirmware, RefusesBadArguments) {
    // Most commands answer a bad argument with "?A;". "%" and "&" answer "?a;" for an unknown or
    // missing letter, yet "?A;" for a bad pair list. "Below 0" means a character under "0", such
    // as a blank, "!", "/" or ",".
    RunTable({
        {"status, unknown letter", {B("\"X;\";")}, "?A;?A;"},
        {"conflict, unknown letter", {B("%X;%;")}, "?a;?a;"},
        {"fast, unknown letter", {B("&C;&;")}, "?a;?a;"},
        {"conflict, odd pair list", {B("%C012;")}, "?A;"},
        {"conflict, digit below 0", {B("%C!0;%C0 ;")}, "?A;?A;"},
        {"fast, digit below 0", {B("&F/0;")}, "?A;"},
        {"groups, odd list", {B("_S5;")}, "?A;"},
        {"groups, digit below 0", {B("_S 1;_S1 ;")}, "?A;?A;"},
        {"groups, unknown letter", {B("_X;_;")}, "?A;?A;"},
        {"inhibit, bad station", {B("(7;(0;)x;")}, "?A;?A;?A;"},
        {"wait, unknown letter", {B("/X1;/;")}, "?A;?A;"},
        {"wait, bad station", {B("/W17;")}, "?A;"},
        {"flags, unknown letter", {B("=Q;^Q;=;^;")}, "?A;?A;?A;?A;"},
        {"flags, bad station", {B("=T7;^E0;")}, "?A;?A;"},
        {"lists, missing station", {B("@;~;")}, "?A;?A;"},
        {"lists, bad owner", {B("@7;~0;")}, "?A;?A;"},
        {"lists, naming itself", {B("@11;~212;")}, "?A;?A;"},
        {"lists, bad member", {B("@17;~1 ;")}, "?A;?A;"},
        {"station command too short", {B("!1;!1T;!;")}, "?A;?A;?A;"},
        {"station outside 0-6", {B("!7T5;!xT5;")}, "?A;?A;"},
        {"unknown station letter", {B("!1Q5;")}, "?A;"},
        {"antenna below 0", {B("!1T 5;!1R/;!1A!;")}, "?A;?A;?A;"},
        {"relay below 0", {B("!1T5 ;!0X0,;")}, "?A;?A;"},
        {"good lists give no reply", {B("@123;~2345;=T12;=A1;^E3;^I3;/W1;/I2;(;);_0;_S51;")}, ""},
    });
}

TEST(CSwitchFirmware, KeepsEffectsBeforeABadArgument) {
    // Arguments are taken left to right and the first bad one ends the command. So "^E35x6;" marks
    // stations 3 and 5 but never reaches 6. In "list members" station 2 did join station 1's list,
    // giving relays 0, 1, 3 and 4: 27, "R".
    RunTable({
        // The pair before the bad one has taken effect.
        {"conflict pairs", {B("*A1;%C56Z;!1T5;!2T6;")}, "?A;!1S5;!2C6;"},
        {"polarity stations", {B("^E35x6;\"I;")}, "?A;\"I35;"},
        {"inhibit stations: no recompute", {B("*1;(1x;\"B;")}, "?A;\"BIRRRRR}}}}}}}}}}}}}}}}}};"},
        {"list members", {B("@12x;*1;!2A734;!1T501;"), Tx(1, true), B("|;")}, "?A;|0000000000R;"},
    });
}

TEST(CSwitchFirmware, ListsPolarity) {
    // "\"I" lists polarity stations in ascending order whatever order they were set in. "^1;"
    // marks all, "^0;" clears all and "^I2;" clears one.
    RunTable({
        {"none", {B("\"I;")}, "\"I;"},
        {"some, ascending", {B("^E53;\"I;")}, "\"I35;"},
        {"all", {B("^1;\"I;")}, "\"I123456;"},
        {"all but one", {B("^1;^I2;\"I;")}, "\"I13456;"},
        {"cleared", {B("^1;^0;\"I;")}, "\"I;"},
        {"empty list changes nothing", {B("^E3;^E;\"I;")}, "\"I3;"},
    });
}

TEST(CSwitchFirmware, ReportsStatusIn27Characters) {
    // A status is "\"B", six state letters (R, T or I), six transmit antennas, six antennas
    // listened on, six alternates and ";", 27 characters in all. In the second case station 1
    // shows 5 twice and station 6 shows its alternate 9 in the last place.
    struct Case { const char* name; std::vector<Step> steps; std::string status; };
    const Case cases[] = {
        {"reset", {}, "\"BRRRRRR}}}}}}}}}}}}}}}}}};"},
        {"granted, inhibited, transmitting",
         {B("*1;!1T5;!6A9;(3;"), Tx(2, true)},
         "\"BRTIRRR5}}}}}5}}}}}}}}}}9;"},
        {"fast pair shows its receive antenna",
         {B("*1;&F56;!1T5;!1R6;")},
         "\"BRRRRRR5}}}}}6}}}}}}}}}}};"},
        {"no fast pair: listens on its transmit antenna",
         {B("*1;!1T5;!1R6;")},
         "\"BRRRRRR5}}}}}5}}}}}}}}}}};"},
        {"inhibit mask, not the effective inhibit",
         {B("*1;~12;"), Tx(1, true), Tx(2, true)},
         "\"BTTRRRR}}}}}}}}}}}}}}}}}};"},
        {"requests before operate are not shown", {B("!1T5;")}, "\"BRRRRRR}}}}}}}}}}}}}}}}}};"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box box;
        // The setup's replies are taken here, so the next Run returns the status alone.
        box.Run(c.steps);
        const std::string reply = box.Run({B("\"B;")});
        EXPECT_EQ(reply, c.status);
        EXPECT_EQ(reply.size(), 27u);
    }
}

TEST(CSwitchFirmware, ReportsRelaysInBitOrder) {
    struct Case { const char* name; const char* relays; const char* report; };
    // Relays go out as eleven base-64 digits, most significant first, six relays per digit, with
    // relay 0 as bit 0 of the last digit. The first digit holds only relays 60 to 63. Relay 59 is
    // digit 9, bit 5, value 32, so "W" appears in second place; relay 63 puts "8" in front.
    const Case cases[] = {
        {"none", "", "|00000000000;"},
        {"relay 0", "0", "|00000000001;"},
        {"relay 5", "5", "|0000000000W;"},
        {"relay 6", "6", "|00000000010;"},
        {"relay 59", "x", "|0W000000000;"},
        {"relay 60", "y", "|10000000000;"},
        {"relay 63", "}", "|80000000000;"},
        {"relays 0 and 63", "0}", "|80000000001;"},
        {"relays 0 to 5", "012345", "|0000000000};"},
        {"relay 62 written as {", "{", "|40000000000;"},
        {"repeated digit counts once", "00", "|00000000001;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box box;
        EXPECT_EQ(box.Run({B("*1;!0X0" + std::string(c.relays) + ";|;")}), c.report);
    }
    Box all;
    std::string every;
    for (int r = 0; r < 64; ++r) every += emulator::DigitChar(r);
    // With all 64 relays closed, the top digit has its four bits set (15, "F") and every other
    // digit all six (63, "}").
    EXPECT_EQ(all.Run({B("*1;!0X0" + every + ";|;")}), "|F}}}}}}}}}};");
}

TEST(CSwitchFirmware, ResolvesConflictsByStationOrder) {
    // Replies: S or s for a granted transmit or receive antenna, C or c for a refused one. With
    // stations 1, 2 and 3 pending, mask 7 is tried first and fails because 5 conflicts with 6,
    // reporting both. Then 6 (stations 2 and 3) passes, and station 1 stays pending unreported
    // until a conflict is found again after a grant.
    RunTable({
        // Both conflict while both are in the subset: two reports, then the higher station wins.
        {"two stations in one pass",
         {B("*A;%C56;!1T5;!2T6;*1;!3T7;")},
         "!1C5;!2C6;!2S6;!3S7;"},
        {"the loser is not reported again",
         {B("*A;%C56;!1T5;!2T6;*1;!3T7;"), B("!3T8;")},
         "!1C5;!2C6;!2S6;!3S7;!3S8;"},
        {"the loser is granted once the conflict is gone",
         {B("*A;%C56;!1T5;!2T6;*1;!3T7;"), B("!2T9;")},
         "!1C5;!2C6;!2S6;!3S7;!1S5;!2S9;"},
        {"conflict with a current antenna",
         {B("*A1;%C56;!1T5;!2T6;")},
         "!1S5;!2C6;"},
        {"conflict with a current receive antenna",
         {B("*A1;%C56;!1R5;!2T6;!2R6;")},
         "!1s5;!2C6;!2c6;"},
        {"cleared conflict",
         {B("*A1;%C56;%c65;!1T5;!2T6;")},
         "!1S5;!2S6;"},
        {"conflict table all set",
         {B("*A1;%1;!1T5;")},
         "!1C5;"},
        {"conflict table cleared",
         {B("*A1;%1;%0;!1T5;")},
         "!1S5;"},
        {"the same antenna without a table entry",
         {B("*A1;!1T5;!2T5;")},
         "!1S5;!2S5;"},
        {"reported again after a grant",
         {B("*A1;%C56;!2T6;!1T5;!1T7;!2T9;!2T6;!1T5;")},
         "!2S6;!1C5;!1S7;!2S9;!2S6;!1C5;"},
    });
}

// A transmit request may be judged against another station's receive request only while that
// request is granted in the same pass; once it is refused, the station still listens where it
// was. Antennas: station 3 transmits on 5 and listens on 1 (a fast pair), station 6 is on 3;
// 2 conflicts with 3, and 1 with 4. The status after each script shows where each one is.
TEST(CSwitchFirmware, GrantsNoAntennaAgainstWhereAStationStillListens) {
    const std::string setup = "*A1;%C2314;&F15;&F25;!3T5;!3R1;!6B3;";
    // In the second row "!6R6;" takes station 6 off 3, so station 3's request for 2 no longer
    // conflicts. Both pending requests then pass together: "!3f2;" (2 and 5 are a fast pair) and
    // "!6S4;", as station 3 no longer listens on 1.
    RunTable({
        {"a held receive request does not let a conflicting transmit request through",
         {B(setup), B("!3R2;!6T4;\"B;")},
         "!3S5;!3f1;!6S3;!6s3;!3c2;!6C4;\"BRRRRRR}}5}}3}}1}}3}}}}}};"},
        {"both go through once the receive request can be granted",
         {B(setup), B("!3R2;!6T4;!6R6;\"B;")},
         "!3S5;!3f1;!6S3;!6s3;!3c2;!6C4;!3f2;!6S4;!6s6;\"BRRRRRR}}5}}4}}2}}4}}}}}};"},
        // Each request needs the other station's old antenna gone: pending together, they are
        // granted together in one pass, as before.
        {"two requests that free each other's way",
         {B("*A1;%C1423;!1B1;!2B2;"), B("!2B4;!1B3;\"B;")},
         "!1S1;!1s1;!2S2;!2s2;!2C4;!2c4;!1S3;!1s3;!2S4;!2s4;\"BRRRRRR34}}}}34}}}}}}}}}};"},
        // A refused receive request of one station lets another transmit request stand that
        // its requested antenna would have blocked.
        {"a refused receive request unblocks a transmit request",
         {B("*A1;%C2327;!6B3;!3B5;"), B("!3R2;!1T7;\"B;")},
         "!6S3;!6s3;!3S5;!3s5;!3c2;!1C7;!1S7;\"BRRRRRR7}5}}37}5}}3}}}}}};"},
    });
}

TEST(CSwitchFirmware, ReportsGrantsWithFastPairs) {
    // F or f replaces S or s when the station's transmit and receive antennas form a fast pair,
    // whichever is granted second. Grants come out in station order, not request order. A pending
    // alternate is reported only after that station's next grant.
    RunTable({
        {"transmit, no fast pair", {B("*A1;&F56;!1T5;")}, "!1S5;"},
        {"receive after transmit, fast", {B("*A1;&F56;!1T5;!1R6;")}, "!1S5;!1f6;"},
        {"transmit after receive, fast", {B("*A1;&F56;!1R6;!1T5;")}, "!1s6;!1F5;"},
        {"both at once on one antenna", {B("*A1;!1B5;")}, "!1S5;!1s5;"},
        {"fast table all set", {B("*A1;&1;!1B5;")}, "!1F5;!1f5;"},
        {"fast pair cleared", {B("*A1;&F56;&f65;!1T5;!1R6;")}, "!1S5;!1s6;"},
        {"alternate alone gives no report", {B("*A1;!2A7;")}, ""},
        {"alternate comes with the next grant", {B("*A1;!2A7;!2R8;")}, "!2s8;!2A7;"},
        {"reports station by station", {B("*A;!2T6;!1R5;*1;!3R7;")}, "!1s5;!2S6;!3s7;"},
    });
}

TEST(CSwitchFirmware, SwitchesRelaysOfGrants) {
    // "!1T501;" asks for antenna 5 on relays 0 and 1, and "!1R623;" for antenna 6 on relays 2 and
    // 3. Without a fast pair, station 1 listens through its transmit relays (3). With one it
    // listens through its receive relays (12, "C"), unless it transmits.
    RunTable({
        {"listening on the transmit antenna uses its relays",
         {B("*1;!1T501;!1R623;|;")}, "|00000000003;"},
        {"fast pair uses the receive relays",
         {B("*1;&F56;!1T501;!1R623;|;")}, "|0000000000C;"},
        {"transmitting uses the transmit relays",
         {B("*1;&F56;!1T501;!1R623;"), Tx(1, true), B("|;")}, "|00000000003;"},
        {"an inhibited transmitter listens",
         {B("*1;&F56;!1T501;!1R623;"), Tx(1, true), B("(1;|;)1;|;")},
         "|0000000000C;|00000000003;"},
        {"common relays are always closed",
         {B("*1;!0X0ab;!1T501;|;")}, "|00003000003;"},
        {"common relays replaced", {B("*1;!0X0ab;!0X0c;|;")}, "|00004000000;"},
        {"outputs stay off before operate mode", {B("!0X0ab;!1T501;|;")}, "|00000000000;"},
        {"requests before operate mode are granted by the next request",
         {B("!1T501;*1;|;!2R6;|;")}, "|00000000000;|00000000003;"},
        {"requests before operate mode are granted by a transmit change",
         {B("!1T501;*1;"), Tx(2, true), B("|;")}, "|00000000003;"},
    });
}

TEST(CSwitchFirmware, LatchesRelaysAtStartOfTransmission) {
    // "e" is 40 = 32 + 8: station 1's start of transmission latched 3, 4 and 5, and station 2's
    // clear list took 4. A relay in both of one station's lists ends off, leaving 8, relay 3
    // alone.
    RunTable({
        {"set and clear lists", {B("*1;!1S0345;!2C04;"), Tx(1, true), Tx(2, true), B("|;")},
         "|0000000000e;"},
        {"common relays are not latched", {B("*1;!0X012;!1C02;"), Tx(1, true), B("|;")},
         "|00000000006;"},
        {"a relay in both lists ends off", {B("*1;!1S034;!1C04;"), Tx(1, true), B("|;")},
         "|00000000008;"},
        {"latched relays stay after the transmission", {B("*1;!1S03;"), Tx(1, true), Tx(1, false), B("|;")},
         "|00000000008;"},
        {"nothing latched before the transmission", {B("*1;!1S03;|;")}, "|00000000000;"},
    });
}

TEST(CSwitchFirmware, TakesExtrasWhenTransmissionEnds) {
    // Extras (relays 2 and 3 here) join only the transmit relays. While listening through the fast
    // pair, relays 4 and 5 give 48, "m"; transmitting gives 0 to 3, "F". An active transmitter
    // takes its extras, and reports "!1X;", only after its input goes off.
    RunTable({
        {"idle station takes extras at once",
         {B("*X1;!1T501;!1X023;|;"), Tx(1, true), B("|;")},
         "!1X;|00000000003;|0000000000F;"},
        {"extras are added to transmit relays only",
         {B("*1;&F56;!1T501;!1R645;!1X023;|;"), Tx(1, true), B("|;")},
         "|0000000000m;|0000000000F;"},
        {"active transmitter waits",
         {B("*X1;!1T501;"), Tx(1, true), B("!1X023;|;"), Tx(1, false), Tx(1, true), B("|;")},
         "|00000000003;!1X;|0000000000F;"},
        {"no report when extra reports are off", {B("*1;!1X023;")}, ""},
    });
}

TEST(CSwitchFirmware, ForcesAlternates) {
    // While station 1 transmits, its relays 0 and 1 and station 2's alternate relays 3 and 4 give
    // 27, "R", without station 2's receive relay 2. An alternate conflicting with the transmit
    // antenna, or an emptied list, forces nothing.
    RunTable({
        {"forced while the other transmits",
         {B("*1;@12;!2A734;!1T501;!2R823;"), Tx(1, true), B("|;"), Tx(1, false), B("|;")},
         "|0000000000R;|00000000003;"},
        {"alternate that conflicts stays off",
         {B("*1;@12;%C75;!2A734;!1T501;"), Tx(1, true), B("|;")},
         "|00000000003;"},
        {"empty list forces nothing",
         {B("*1;@12;@1;!2A734;!1T501;"), Tx(1, true), B("|;")},
         "|00000000003;"},
    });
}

TEST(CSwitchFirmware, HoldsRequestsInWaitMode) {
    // A poll ("';") marks which engine run granted what.
    const Step mark = B("';");
    // "_S" takes antenna-group pairs, so "_S5161;" puts antennas 5 and 6 in group 1, while "_S61;"
    // leaves 5 in group 0. "/I1;" puts station 1 in interrupt mode and "/W1;" back in wait mode.
    // Where the poll falls shows whether a grant came before or after the input went off.
    RunTable({
        {"transmitting station in wait mode waits for its input to go off",
         {B("*A1;!1T5;"), Tx(1, true), B("!1T6;"), mark, Tx(1, false)},
         "!1S5;';!1S6;"},
        {"interrupt mode grants at once",
         {B("*A1;/I1;!1T5;"), Tx(1, true), B("!1T7;"), mark},
         "!1S5;!1S7;';"},
        {"a group holds an interrupt-mode transmitter",
         {B("*A;_S5161;/I1;!2T6;!1T5;*1;"), Tx(1, true), mark, Tx(1, false)},
         "';!1S5;!2S6;"},
        {"without groups both are granted",
         {B("*A;/I1;!2T6;!1T5;*1;"), Tx(1, true), mark},
         "!1S5;!2S6;';"},
        {"receive in a group is held",
         {B("*A1;_S5161;"), Tx(1, true), B("!1T6;!1R5;"), mark, Tx(1, false)},
         "';!1S6;!1s5;"},
        {"receive in group 0 is never held",
         {B("*A1;_S61;"), Tx(1, true), B("!1T6;!1R5;"), mark, Tx(1, false)},
         "!1s5;';!1S6;"},
        {"groups cleared", {B("*A1;_S5161;_0;"), Tx(1, true), B("!1T6;!1R5;"), mark},
         "!1s5;';"},
        {"back to wait mode", {B("*A1;/I1;/W1;!1T5;"), Tx(1, true), B("!1T6;"), mark},
         "!1S5;';"},
        {"before operate mode nothing is granted",
         {B("*A;!1T5;"), mark, B("*1;"), mark, B("!2R6;")},
         ".;';!1S5;!2s6;"},
    });
}

TEST(CSwitchFirmware, ReportsTransmitInput) {
    // A report is "<" for on or ">" for off, the station digit, then the antenna the station
    // listens on, "}" for none. With "~12;~23;" station 2 is switched off by station 1, so its own
    // list no longer switches off 3 and "<3};" still comes.
    RunTable({
        {"on and off", {B("*T1;"), Tx(1, true), Tx(1, false)}, "<1};>1};"},
        {"carries the shown receive antenna, not the transmit antenna",
         {B("*AT1;&F56;!1T5;!1R6;"), Tx(1, true)}, "!1S5;!1f6;<16;"},
        {"no fast pair: the transmit antenna", {B("*T1;!1T5;!1R6;"), Tx(1, true)}, "<15;"},
        {"off by default", {B("*1;"), Tx(1, true)}, ""},
        {"switched off", {B("*Tt1;"), Tx(1, true)}, ""},
        {"inhibited station", {B("*T1;(1;"), Tx(1, true)}, ""},
        {"inhibited by a transmitting station",
         {B("*T1;~12;"), Tx(1, true), Tx(2, true), Tx(1, false), Tx(2, false)},
         "<1};>1};>2};"},
        {"a station switched off by an earlier list adds no list",
         {B("*T1;~12;~23;"), Tx(2, true), Tx(1, true), Tx(3, true)},
         "<2};<1};<3};"},
        {"station out of range is ignored", {B("*T1;"), Tx(0, true), Tx(7, true)}, ""},
    });
}

// Masks as the host is shown them, bit 0 for station 1.
struct DisplayCase {
    const char* name;
    std::vector<Step> steps;
    unsigned inhibitMarks;
    unsigned transmitEnabled;
    unsigned transmitOn;
};

TEST(CSwitchFirmware, ShowsInhibitAndTransmitBoxes) {
    // "(25;" sets bits 1 and 4, 0x12, leaving 0x2D usable. With "=T2;" a station inhibited while
    // transmitting keeps its box until its input goes off. Once the flag is cleared the mark comes
    // at once, while the input is still shown on.
    const DisplayCase cases[] = {
        {"before operate mode all stations are inhibited", {}, 0x3F, 0, 0},
        {"operate mode", {B("*1;")}, 0, 0x3F, 0},
        {"inhibited station", {B("*1;(25;")}, 0x12, 0x2D, 0},
        {"released", {B("*1;(25;)2;")}, 0x10, 0x2F, 0},
        {"inhibited by a transmitting station", {B("*1;~13;"), Tx(1, true)}, 0x04, 0x3B, 0x01},
        {"inhibit only on transmit keeps the box usable",
         {B("*1;=T2;"), Tx(2, true), B("(2;")}, 0, 0x3F, 0x02},
        {"until the transmission ends",
         {B("*1;=T2;"), Tx(2, true), B("(2;"), Tx(2, false)}, 0x02, 0x3D, 0},
        {"flag cleared for all", {B("*1;=1;=0;"), Tx(2, true), B("(2;")}, 0x02, 0x3D, 0x02},
        {"reset clears the transmit inputs", {B("*1;"), Tx(1, true), Tx(3, true), B("*0;")},
         0x3F, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box box;
        box.Run(c.steps);
        // The display is the last one shown, after the script's final step.
        EXPECT_EQ(box.host.display.inhibitMarks, c.inhibitMarks);
        EXPECT_EQ(box.host.display.transmitEnabled, c.transmitEnabled);
        EXPECT_EQ(box.host.display.transmitOn, c.transmitOn);
    }
}

TEST(CSwitchFirmware, ShowsRelaysAndAntennas) {
    Box box;
    box.Run({B("*1;&F56;!1T501;!1R623;!0X0{;")});
    // Common relay 62 ("{") and station 1's receive relays 2 and 3, 0xC, since 5 and 6 are a fast
    // pair and station 1 does not transmit.
    EXPECT_EQ(box.host.display.relays, (uint64_t(1) << 62) | 0xC);
    EXPECT_EQ(box.host.display.txAntenna[0], 5);
    EXPECT_EQ(box.host.display.rxAntenna[0], 6);
    EXPECT_EQ(box.host.display.txAntenna[1], 63);
    // The reset shows the box as it now is: no relays, no antennas.
    box.Run({B("*0;")});
    EXPECT_EQ(box.host.display.relays, 0u);
    EXPECT_EQ(box.host.display.txAntenna[0], 63);
    EXPECT_EQ(box.host.display.rxAntenna[0], 63);
    EXPECT_FALSE(box.fw.InOperateMode());
}

TEST(CSwitchFirmware, ResetForgetsEverything) {
    Box box;
    box.Run({B(":42;*AT1;%1;&1;_S51;~12;@13;^1;=1;(3;/I1;!0X0ab;!1S0c;!1T501;!2A7;"),
             Tx(1, true), B("!1X0d;")});
    // The reset answers nothing itself. The identity, status, polarity, relay and poll replies
    // show the unit ID, requests, lists, relays and mode back at their power-up values.
    const std::string after = box.Run({B("*0;:;\"B;\"I;|;';")});
    EXPECT_EQ(after, ":1010;\"BRRRRRR}}}}}}}}}}}}}}}}}};\"I;|00000000000;.;");
    // Tables are clear again: no conflict, no fast pair, no reports until switched on.
    EXPECT_EQ(box.Run({B("*1;!1T5;!2T5;"), Tx(1, true), B("|;")}), "|00000000000;");
    EXPECT_EQ(box.Run({B("*A;!3B7;")}), "!3S7;!3s7;");
}

TEST(CSwitchFirmware, SurvivesEveryByteInEveryPosition) {
    // Each byte value as command letter and as each argument of every command letter: the
    // firmware must answer without touching anything outside its tables (checked under the
    // sanitizers of the fuzz build; here it must simply not crash and end each command).
    const std::string letters = "!\"#%&'()*/:=@[\\]^_|~";
    Box box;
    // Operate mode with antenna, transmit and extra reports on, so each stray command can reach
    // the grant engine and its reports.
    box.Run({B("*ATX1;")});
    for (char l : letters) {
        for (int b = 0; b < 256; ++b) {
            const char ch = char(b);
            // ";" would end the command early and "$" would discard it, so neither is tried as an
            // argument.
            if (ch == ';' || ch == '$') continue;
            std::string cmd = std::string(1, l) + ch + ch + ch + ch + ";";
            box.fw.Receive(cmd.data(), cmd.size());
        }
    }
    box.host.sent.clear();
    // "$" drops any partial command left behind. An identity reply after the reset shows framing
    // and tables still work.
    EXPECT_EQ(box.Run({B("$*0;:;")}), ":1010;");
}

}  // namespace
