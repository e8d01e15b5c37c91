// Public. The antenna list and the state of the antenna selection engine (the global
// theAntennas): it owns every antenna record, numbers them after loading (an antenna's index is
// its position after the sort by ID) and keeps the tables every selection is made from: the
// conflict and fast-transition matrices, the band edges, the frequency histories, the table of
// main/sub-receiver antenna pairs and the ProtectSameBand setting.
//
// Filled and resolved on the user-interface thread while loading; afterwards only the worker
// thread uses it, so nothing is locked. Once sorted, the list and its tables never change;
// records never move.
//
// The list's loading, tables and lookups belong to the model (CAntennaList.cpp); the selection
// engine's operations, from ApplyAntennaCommands on, are the engine's (engine/CAntennaList_*.cpp)
// and only the layers above the model call them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "server/model/CAntennaCommand.h"
#include "server/model/CAntennaPair.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"

/// One remembered band of a radio; new nodes go to the head of their list and stay for the run.
struct CAntennaHistory {
    CAntennaHistory* next = nullptr;
    int32_t lower = 0;                 ///< kHz
    int32_t upper = 0;                 ///< kHz
    CAntenna* tx = nullptr;
    CAntenna* rx = nullptr;
};

class CRadio;

class CAntennaList {
public:
    /// The conflict and fast-transition matrices take count × count bytes each.
    static constexpr int kMaxAntennas = 4096;
    /// Each pair's lists name the pairs it meets, so the table grows with its square.
    static constexpr int kMaxPairs = 16384;

    CAntennaList() = default;
    CAntennaList(const CAntennaList&) = delete;
    CAntennaList& operator=(const CAntennaList&) = delete;

    // --- loading (user-interface thread, in the loader's order) ---
    /// Reads the "Antennas" section; an antenna without an ID is logged and dropped. Always true.
    bool Read(const JsonValue* value);
    /// Sorts (stable) and numbers the antennas and the shared-TX antennas, checks every antenna
    /// and builds the matrices and band edges. False at the first antenna that fails.
    bool Resolve();
    /// Binds every antenna's station entries to the station/radio records. Always true.
    bool ResolveStations();
    /// Builds the pairs of main radio and sub-receiver antennas and their numbers. Always true.
    bool BuildPairTable();

    // --- lookups ---
    int GetCount() const { return static_cast<int>(m_antennas.size()); }
    CAntenna* GetAt(int index) const { return m_antennas[index].get(); }
    /// The first antenna with that ID in list order, or null.
    CAntenna* FindByID(int32_t id) const;
    /// The conflict matrix entry of two indices; false when either is -1. (Inline: the engine
    /// reads it in every conflict scan.)
    bool ConflictsWith(int32_t a, int32_t b) const { return MatrixBit(m_conflictBits, a, b); }
    /// The fast-transition matrix entry of two indices; false when either is -1.
    bool IsFast(int32_t a, int32_t b) const { return MatrixBit(m_fastBits, a, b); }
    /// From position + 1 on, the first antenna turned by that rotator; stores its index in
    /// position. Null (position unchanged) when there is none.
    CAntenna* FindNextWithRotator(int32_t rotatorIndex, int& position) const;

    /// Count plus the number of shared-TX antennas: the first pair number.
    int32_t GetNextNumber() const { return m_nextNumber; }
    /// Every control range bound, ascending, without duplicates.
    const std::vector<int32_t>& GetBandEdges() const { return m_bandEdges; }

    // --- the pair table ---
    int GetPairCount() const { return static_cast<int>(m_pairs.size()); }
    const CAntennaPair& GetPairAt(int index) const { return m_pairs[index]; }
    /// The first pair of exactly these two antennas, or null.
    const CAntennaPair* FindPair(const CAntenna* main, const CAntenna* sub) const;
    /// The number stored for the key; a key not stored is entered with 0 and gives 0.
    int32_t GetPairNumber(int32_t mainIndex, int32_t subIndex);
    /// The key has a pair number: a switch table can hold these two antennas together.
    bool HasPair(int32_t mainIndex, int32_t subIndex) const {
        const auto it = m_pairNumbers.find({mainIndex, subIndex});
        return it != m_pairNumbers.end() && it->second > 0;
    }
    /// Shared-TX number of an antenna index or of a pair number; -1 (logged) for anything else.
    int32_t GetSharedNumber(int32_t index) const;

    // --- settings and histories ---
    bool GetProtectSameBand() const { return m_protectSameBand; }
    void SetProtectSameBand(bool on) { m_protectSameBand = on; }
    enum class History { Main, Sub, Alternate };
    CAntennaHistory* GetHistory(History which) const;
    /// Puts a new node at the head of that history and returns it.
    CAntennaHistory* AddHistory(History which, int32_t lower, int32_t upper, CAntenna* tx, CAntenna* rx);

    // --- switch-table sharing ---
    /// The first antenna before this one (index order) with equal conflicts and fast lists in
    /// the same group, or -1 when it is the first of its kind; -1 for an index out of range.
    int32_t GetUniqueIndexOf(int32_t index) const;
    /// The same among shared-TX antennas; the shared-TX number of the first of the kind.
    int32_t GetSharedTXIndexOf(int32_t index) const;
    /// Position of a pair in the pair table, -1 when it is not one of the table's.
    int PairIndexOf(const CAntennaPair* pair) const;
    /// For a pair: the first antenna, else the first earlier pair (as its pair number), with
    /// the same lists in the same group; -1 when the pair is the first of its kind.
    int32_t GetPairUniqueIndexOf(int index) const;
    /// The same among shared-TX antennas and pairs; their shared-TX number.
    int32_t GetPairSharedTXIndexOf(int index) const;
    /// The lists or groups that the four above compare have changed (the pair table adds pair
    /// numbers, the systems mark shared groups): they are worked out afresh at the next call.
    void ForgetEquivalences() {
        m_equivalences.clear();
        m_pairEquivalences.clear();
    }


    // --- the selection engine (worker thread only) ---

    /// Applies an operator's antenna commands to a radio; position and range are the client
    /// connection's cursor for the radio's relative antenna. A plain click (a selector's press
    /// marked so) that transmits on an antenna may receive on it too when nothing else works.
    void ApplyAntennaCommands(CRadio* radio, const std::vector<CAntennaCommand>& commands, int32_t& position,
                              int32_t& range, bool plainClick = false);

    /// The one entry for every change of a radio's antennas: tests (commit false) or applies a
    /// transmit and a receive antenna (either may be null) under the station's sharing rules.
    /// A frequency other than 0 places the radio at that frequency (its current antennas then
    /// count as none). A trial leaves every record as it was.
    bool Select(CRadio* radio, CAntenna* tx, CAntenna* rx, bool skipOutOfBand, bool skipAltReceivers,
                bool noOverrideRetry, bool commit, int32_t frequency);
    /// The radio may keep exactly this pair: a trial that neither replaces an antenna (by an
    /// enabled equivalent or another member of a shared system) nor moves another radio aside.
    bool CanKeep(CRadio* radio, CAntenna* tx, CAntenna* rx, bool skipOutOfBand, bool skipAltReceivers,
                 int32_t frequency);
    /// The trial a button asks for, Select(radio, tx, rx, true, true, false, false, 0): the same
    /// answer, without the selection's set-up when only conflicts and equivalent alternates can
    /// decide it.
    bool TryButton(CRadio* radio, CAntenna* tx, CAntenna* rx);
    /// The core of Select, without the disabled-antenna, shared-system and override handling.
    bool TrySelect(CRadio* radio, CAntenna* tx, CAntenna* rx, bool skipOutOfBand, bool skipAltReceivers,
                   bool txOverride, bool rxOverride, bool commit, int32_t frequency);
    /// No other radio uses an antenna that conflicts with this one.
    /// except: a radio left out of the test.
    bool IsFreeOfConflicts(const CRadio* radio, const CAntenna* antenna, bool asTransmit, bool skipOutOfBand,
                           bool skipAltReceivers, const CRadio* except = nullptr) const;
    /// Commits a pair with no override, no shared-system resolution; false for a disabled antenna.
    bool SelectDirect(CRadio* radio, CAntenna* tx, CAntenna* rx);

    /// A new frequency from a client or the logger.
    void OnFrequencyChange(CRadio* radio, int32_t frequency);
    /// Records the band being left and the new frequency (when not 0), then the selection.
    void SetRadioFrequency(CRadio* radio, int32_t frequency, CAntenna* tx, CAntenna* rx);
    void AutoSelect(CRadio* radio, int32_t frequency, bool fallback);
    void AutoSelectCurrent(CRadio* radio);
    void EnsureRX(CRadio* radio);
    void Reevaluate(CRadio* radio);
    /// The alternate receivers, the sub-receivers, then the out-of-band and blocked radios. A
    /// refresh asked for while one runs is not nested: it becomes one more pass at the end (a
    /// bounded number).
    void Refresh();
    void RefreshAltReceivers();
    /// Sub-receivers that may no longer listen where they are beside their main radio's pair
    /// choose again.
    void RefreshSubReceivers();
    void RefreshBlockedRadios();
    /// After an operator's selection for the radio: the out-of-band radios that now conflict
    /// with it choose again (they move, or are left without antennas), then the refresh, and
    /// the changes go to the switches.
    void FinishPress(CRadio* radio);
private:
    /// Sets a member for a scope and puts back what it held before.
    template <class T>
    class ScopedSetting {
    public:
        ScopedSetting(T& member, T value) : m_member(member), m_before(member) { member = value; }
        ~ScopedSetting() { m_member = m_before; }
        ScopedSetting(const ScopedSetting&) = delete;
        ScopedSetting& operator=(const ScopedSetting&) = delete;

    private:
        T& m_member;
        const T m_before;
    };

public:
    /// While an operator's press for a radio is carried out (its selection, the yielding and the
    /// refresh after it), what the radio takes stands: it counts in every test, out of band or
    /// an alternate receiver too, and its main radio (when it is a receiver) chooses, or is
    /// moved to, what leaves its pick usable where it can. The clients' updates wait until the
    /// press is over: a State is worked out with no press in force, so that each of its cells
    /// shows what a press of its own would do then.
    ///   CAntennaList::Press press(theAntennas, radio);
    class Press {
    public:
        Press(CAntennaList& list, const CRadio* radio);
        ~Press();
        Press(const Press&) = delete;
        Press& operator=(const Press&) = delete;

    private:
        CAntennaList& m_list;
        const CRadio* const m_before;
    };
    /// While it lasts no press is in force: what a button shows is worked out as its own press
    /// would find things, also when asked in the middle of another radio's press.
    ///   CAntennaList::NoPress asShown(theAntennas);
    class NoPress : ScopedSetting<const CRadio*> {
    public:
        explicit NoPress(CAntennaList& list) : ScopedSetting(list.m_pressing, nullptr) {}
    };
    /// One operation (an operator's press or function, a frequency change) from start to end:
    /// the radio whose operator (or logger) started it is never moved by the last safety
    /// check, and the switches and the clients see what it changed once, when it is whole.
    /// Only the outermost scope counts.
    ///   CAntennaList::Acting acting(theAntennas, radio);
    class Acting {
    public:
        Acting(CAntennaList& list, const CRadio* radio);
        ~Acting();
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        CAntennaList& m_list;
        const bool m_outermost;
    };
    /// While it lasts no radio is left out of any test: out-of-band radios and alternate
    /// receivers count everywhere, as they do for the last safety check.
    ///   CAntennaList::EveryRadioCounts every(theAntennas);
    class EveryRadioCounts : ScopedSetting<bool> {
    public:
        explicit EveryRadioCounts(CAntennaList& list) : ScopedSetting(list.m_countEveryRadio, true) {}
    };
    /// While it lasts the radio's selections take exactly the pair asked: another
    /// radio in the way may still move aside to an equivalent alternate, but the radio itself is
    /// never put on an alternate of what it asked for (receiving on the transmit antenna means
    /// that very antenna).
    ///   CAntennaList::PairAsAsked exact(theAntennas, radio);
    class PairAsAsked : ScopedSetting<const CRadio*> {
    public:
        PairAsAsked(CAntennaList& list, const CRadio* radio) : ScopedSetting(list.m_pairAsAsked, radio) {}
    };
    /// While it lasts the radio's own receivers (its sub-receiver and its alternate receiver)
    /// are in the way of none of its selections: they give way and choose again after it.
    ///   CAntennaList::ReceiversGiveWay yield(theAntennas, radio);
    class ReceiversGiveWay : ScopedSetting<const CRadio*> {
    public:
        ReceiversGiveWay(CAntennaList& list, const CRadio* radio) : ScopedSetting(list.m_receiversGiveWay, radio) {}
    };
    bool IsFrequencyProtected(const CRadio* radio, int32_t frequency) const;

    /// The last safety check, before anything goes to a switch or a client: the whole
    /// selection against the sharing rules with every radio counted (out of band, receivers
    /// too). A radio that breaks one gives way (never the acting one): it chooses again with
    /// every radio counted, or is left without an antenna on that side. Each such move is
    /// logged and counted.
    void EnforceSafety();
    /// The first rule the selection breaks, with every radio counted; false when none.
    struct SafetyFault {
        CRadio* radio = nullptr;            // the radio that gives way
        bool viaTX = false;                 // on its transmit side, else its receive side
        const CAntenna* antenna = nullptr;
        const CRadio* other = nullptr;      // the other radio, null for a rule of the radio alone
        bool otherViaTX = false;
        const CAntenna* otherAntenna = nullptr;
        const char* rule = "";
    };
    bool FindSafetyFault(SafetyFault& fault) const;
    /// How many times the last safety check had to move a radio since the start.
    uint64_t GetSafetyMoves() const { return m_safetyMoves; }
    /// The switches can carry the sub-receiver listening on x beside what its main radio
    /// receives on (a radio on no switch port always).
    bool SwitchesCarry(const CRadio& subReceiver, const CAntenna* x) const;
    /// Tests only: every look of the last check, which tests only the radios changed since its
    /// last look that found nothing, is compared with the whole scan; each difference counts.
    void SetSafetyCrossCheck(bool on) { m_safetyCrossCheck = on; }
    uint64_t GetSafetyCrossCheckDifferences() const { return m_safetyDifferences; }

    /// The antenna made of exactly these components (sorted indices) that serves the radio,
    /// possibly with components replaced by equivalent alternates (each member itself first,
    /// then its equivalents); null when none.
    CAntenna* FindCombined(const CRadio& radio, const std::vector<int32_t>& components) const;
    CAntenna* DegradeCombined(CRadio* radio, bool degradeTX, bool alsoRX, CAntenna* tx, CAntenna* rx,
                              int32_t frequency);
    bool SelectRXByComponents(CRadio* radio, CAntenna* antenna, int32_t frequency);

    /// Antenna a is the selected antenna s, one of its components, one of its alternates or a
    /// component of one (the button shows "selected"). Worked out once per selected antenna.
    bool IsPartOfSelection(const CAntenna& a, const CAntenna& s);

    /// Works out which radios' antennas conflict with each antenna, for the trials that follow
    /// while no selection changes (the availability of every button); cheap when still current.
    void IndexBlockers();
    /// Tests only: off, every conflict test scans all radios and no shortcut is taken (to
    /// compare the two).
    void SetBlockerIndex(bool on) { m_blockerIndexOn = on; }

    /// Shared-TX conflict marks of all radios, before every switch update.
    void ComputeSharedConflicts();

    /// Brings what is derived from the committed selections up to date (rotator users, the
    /// operator functions' bound relays), then drives the switches. Everything that commits a
    /// change calls this instead of the switch driver directly.
    void ApplyChanges();
    /// Holds back what follows from committed selections (rotator users, the functions' hook)
    /// until the matching EndBatch, so that a change made of several selections (a swap of two
    /// radios' antennas) is seen once, as a whole.
    void BeginBatch() { ++m_selectDepth; }
    void EndBatch() {
        if (m_selectDepth > 0) EndSelection();
    }
    /// Users of a rotator as worked out from the committed selections.
    int32_t GetRotatorUsers(int32_t rotatorIndex) const;
    /// Tests only: the engine's own counters back to their start.
    void ResetEngine();

    /// Tests only: back to the state of a new list.
    void Clear();

private:
    std::vector<std::unique_ptr<CAntenna>> m_antennas;
    int32_t m_nextNumber = 0;
    CAntennaHistory* m_mainHistory = nullptr;
    CAntennaHistory* m_subHistory = nullptr;
    CAntennaHistory* m_alternateHistory = nullptr;
    std::vector<uint8_t> m_conflictMatrix;     // count × count
    std::vector<uint8_t> m_fastMatrix;         // count × count
    std::vector<int32_t> m_bandEdges;
    std::vector<CAntennaPair> m_pairs;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_pairNumbers;
    bool m_protectSameBand = true;
    std::vector<std::unique_ptr<CAntennaHistory>> m_historyNodes;   // owns every history node
    bool m_sorted = false;                     // sorted by ID: FindByID may search by halves
    // Per index: the first equivalent antenna and the first equivalent shared-TX antenna's
    // number (-1 for none), worked out in one pass on first use.
    struct Equivalence {
        int32_t unique = -1;
        int32_t sharedTX = -1;
    };
    mutable std::vector<Equivalence> m_equivalences;
    mutable std::vector<Equivalence> m_pairEquivalences;
    void WorkOutEquivalences() const;

    bool MatrixBit(const std::vector<uint64_t>& bits, int32_t a, int32_t b) const {
        const size_t count = m_antennas.size();
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= count || static_cast<size_t>(b) >= count ||
            bits.size() != count * m_words)
            return false;
        return (bits[static_cast<size_t>(a) * m_words + static_cast<size_t>(b) / 64] >> (b % 64)) & 1;
    }

    // Engine state.
    static constexpr int kMaxRefreshPasses = 4;
    static constexpr int kMaxAutoSelectDepth = 8;
    int m_selectDepth = 0;          // open Select calls
    bool m_committed = false;       // a Select committed since the outermost one began
    bool m_inRefresh = false;
    bool m_refreshAgain = false;
    int m_autoSelectDepth = 0;
    /// While several radios are moved one after the other, the refreshes their moves ask for
    /// wait (a refresh in between would judge the others before they have moved); the
    /// outermost hold drops them, as its caller refreshes when all have moved.
    class RefreshHold {
    public:
        explicit RefreshHold(CAntennaList& list) : m_list(list), m_outermost(!list.m_inRefresh) {
            list.m_inRefresh = true;
        }
        ~RefreshHold() {
            if (!m_outermost) return;
            m_list.m_inRefresh = false;
            m_list.m_refreshAgain = false;
        }
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;

    private:
        CAntennaList& m_list;
        const bool m_outermost;
    };
    std::vector<int32_t> m_rotatorUsers;
    std::vector<const CAntenna*> m_rotatorLastUser;   // the antenna last reported with each count
    // Candidates of the alternates search: an antenna's enabled equivalents for a radio at a
    // frequency (the antenna itself first), or just "none" (-1) for no antenna. Kept per antenna
    // and radio while the frequency and the enable flags stay.
    struct EquivalentCandidates {
        bool known = false;
        int32_t frequency = 0;
        uint64_t enableEpoch = 0;
        std::vector<int32_t> list;
    };
    std::vector<EquivalentCandidates> m_candidates;   // radio index × antenna count + antenna index
    std::vector<int32_t> m_candidatesSpare[4];        // for a radio or antenna outside the lists
    unsigned m_nextSpare = 0;
    const std::vector<int32_t>& Candidates(const CAntenna* a, const CRadio& radio, int32_t f);
    /// The candidates of the selecting radio's own antenna on one side: its equivalents (only
    /// those of the disabled antenna asked for, where one stands in for it), or the antenna alone
    /// while its pair is taken as asked (PairAsAsked).
    const std::vector<int32_t>& OwnCandidates(const CAntenna* a, const CRadio& radio, int32_t f, bool asTransmit);
    /// The disabled antennas a selection under way was asked for, on each side, and its radio.
    struct StandInAsked {
        const CRadio* radio = nullptr;
        const CAntenna* tx = nullptr;
        const CAntenna* rx = nullptr;
    };
    StandInAsked m_standIn;
    const std::vector<int32_t>& WorkOutCandidates(const CAntenna* a, const CRadio& radio, int32_t f);
    std::vector<uint8_t> m_scratchFlags;
    std::vector<uint8_t> m_scratchHFlags;
    bool m_keepExact = false;       // the trial under way is a CanKeep
    // The main radio of the receiver pressing chooses only pairs that leave the pick usable.
    bool m_suitPressingReceiver = false;
    /// The radio a receiver belongs to (a sub-receiver's or an alternate receiver's main radio);
    /// none for any other radio.
    static CRadio* OwnMain(const CRadio& r) {
        return r.GetMainRadio() ? r.GetMainRadio() : r.GetAltMainRadio();
    }
    /// A receiver's new pick x that cannot stay: its main radio chooses again during the pick
    /// (it is kept off its band only by radios the pick moves away, out of band or displaced by
    /// its override; or, in band without antennas, it is judged again after the override) and
    /// has pairs on its band, none of which suits the pick.
    bool PickFreesMainUnsuited(CRadio* receiver, CAntenna* x, bool skipOutOfBand, bool overrideOn, int32_t frequency);
    /// The pairs an automatic choice tries for a radio that is not a receiver, in band at f, in
    /// order (the band's history, a plain antenna, a transmit-only with a receive-only antenna),
    /// until choose takes one; true when it did.
    bool EachBandChoice(CRadio* radio, int32_t frequency, const std::function<bool(CAntenna*, CAntenna*)>& choose);
    const CRadio* m_pressing = nullptr;   // the radio whose press is being carried out (Press)
    const CRadio* m_acting = nullptr;     // the radio whose operation is under way (Acting)
    bool m_inOperation = false;           // an Acting scope is open
    bool m_countEveryRadio = false;       // no radio is skipped in any test (the safety check)
    const CRadio* m_pairAsAsked = nullptr;   // the radio never moved to alternates of its pair (PairAsAsked)
    const CRadio* m_receiversGiveWay = nullptr;   // the radio whose receivers give way (ReceiversGiveWay)
    bool m_applying = false;              // ApplyChanges is under way
    bool m_applyPending = false;          // ApplyChanges was asked for during a selection
    /// The end of a selection (or a batch): at the outermost, what follows from its commits,
    /// and the switch update asked for meanwhile.
    void EndSelection();
    uint64_t m_safetyMoves = 0;
    /// What the rules of the last check read of one radio. Two radios that are both as the last
    /// look that found nothing left them break no rule together, so a look tests only the
    /// radios whose mark changed, each against every radio.
    struct SafetyMark {
        const CAntenna* tx = nullptr;
        const CAntenna* rx = nullptr;
        int32_t frequency = 0;
        int32_t txLower = 0;
        int32_t txUpper = 0;
        uint32_t busses = 0;   // changes of the inhibit busses (the shared transmit exemption reads them)
        bool operator==(const SafetyMark&) const = default;
    };
    static SafetyMark MarkOf(const CRadio& radio);
    std::vector<SafetyMark> m_safeMarks;    // every radio as the last look that found nothing left it
    std::vector<SafetyMark> m_safetyNow;    // (scratch of a look)
    const void* m_safeSwitches = nullptr;   // the switch driver that look asked
    static constexpr uint8_t kSafetyChanged = 1;       // its mark changed since
    static constexpr uint8_t kSafetyMainChanged = 2;   // a receiver whose main radio's did
    std::vector<uint8_t> m_safetyChanged;   // per radio: the flags above (scratch of a look)
    std::vector<int> m_safetyChangedList;   // the changed radios' indices, ascending (scratch)
    struct SafetyLinks {
        int32_t sub = -1;    // its sub-receiver's index
        int32_t main = -1;   // the index of the main radio it is a receiver of
    };
    std::vector<SafetyLinks> m_safetyLinks;   // per radio, worked out once per station
    struct SafetyAt {
        int32_t tx = -1, rx = -1;   // antenna indices
    };
    std::vector<SafetyAt> m_safetyAt;       // per radio (scratch of a look)
    bool m_safetyCrossCheck = false;
    uint64_t m_safetyDifferences = 0;
    /// The first fault in the order of the whole scan; with changed (per radio index) and its
    /// list, only among the rules that read a changed radio, the pairs of radios only when pairs.
    bool ScanSafety(SafetyFault& fault, const uint8_t* changed, const std::vector<int>* changedList,
                    bool pairs) const;
    /// The last check's look: the first fault of the radios changed since the last look that
    /// found nothing, which is the whole scan's first fault.
    bool FindChangedSafetyFault(SafetyFault& fault);
    /// The radio the fault's pair leaves the selection to: see FindSafetyFault.
    CRadio* Yielder(CRadio* a, CRadio* b) const;
    /// Shared transmit antennas a (the radio r's) and b (the radio h's) may be used at once:
    /// both "SharedTX", with a fast transition, and r inhibits h at the frequency r is being
    /// placed at (0: its own).
    static bool SharedTXExempt(const CAntenna* a, const CAntenna* b, const CRadio& r, const CRadio& h, int32_t f);
    /// The receive antenna the receiver pressing picks, when that receiver is one of this main
    /// radio's; null otherwise.
    const CAntenna* PressingPickOf(const CRadio& main) const {
        return m_pressing && OwnMain(*m_pressing) == &main ? m_pressing->GetRXAntenna() : nullptr;
    }
    /// Radio p is left out of r's tests: out of band where those are skipped, unless it is r's
    /// own main radio or the radio pressing; or r's own receiver while r's receivers give way.
    bool IsSkipped(const CRadio& r, const CRadio& p, bool skipOutOfBand) const;
    /// Radio p is an alternate receiver left out where those are skipped, unless it is the
    /// radio pressing.
    bool IsAltSkipped(const CRadio& p, bool skipAltReceivers) const {
        return skipAltReceivers && !m_countEveryRadio && p.IsAltReceiver() && &p != m_pressing;
    }
    // The selection core's parts.
    static constexpr bool kTransmit = true;
    static constexpr bool kReceive = false;
    /// The pair may be used by the radio at all (ranges, fast transitions, receivers' rules,
    /// transmit-only and receive-only antennas).
    bool IsUsablePair(const CRadio* r, const CAntenna* te, const CAntenna* x) const;
    /// A receiver's antenna may be used beside what its main radio has (or would take).
    bool ReceiverFits(const CRadio& main, const CAntenna* mainTX, const CAntenna* mainRX, const CRadio& receiver,
                      const CAntenna* rx) const;
    /// A receiver (a sub-receiver or an alternate receiver) whose antenna no longer suits its
    /// main radio's pair.
    bool ReceiverUnsuited(const CRadio& radio) const;
    /// The same by antenna index (-1: none).
    bool ReceiverFits(const CRadio& main, int32_t mainTX, int32_t mainRX, const CRadio& receiver, int32_t rx) const;
    /// Radio p's slot (transmit or receive) is in the way of antenna a asked by r on that side.
    bool HitsSlot(const CRadio* r, const CAntenna* a, bool side, const CRadio* p, bool viaTX, bool overrideOn,
                  int32_t f) const;
    /// The first radio, in list order, in the way of the pair; null when none is.
    CRadio* FindInTheWay(CRadio* r, CAntenna* te, CAntenna* x, bool skipOutOfBand, bool txOverride, bool rxOverride,
                         int32_t f) const;
    /// Where the radio in the way (h) and r could go among their equivalent alternates; indices,
    /// -1 for none.
    struct MoveAside {
        int32_t hTX, hRX, tx, rx;
    };
    /// Searches the alternates for a place for h that frees what r asks; changes nothing.
    bool FindMoveAside(CRadio* r, CAntenna* te, CAntenna* x, CRadio* h, bool skipOutOfBand, bool skipAltReceivers,
                       int32_t f, MoveAside& move);

    // Which radios' antennas conflict with each antenna, worked out from the selections of all
    // radios when a pass of trials starts (every button of every radio) and used while no
    // selection has changed since: the conflict tests then read a short list instead of
    // scanning every radio. (Held slots, out-of-band flags and overrides are looked at when
    // asked.)
    struct Blocker {
        CRadio* radio;
        bool viaTX;         // through its transmit antenna, else its receive antenna
        bool held;          // that slot is held (as it was when the index was made)
        bool outOfBand;
        bool altReceiver;
    };
    std::vector<std::vector<uint64_t>> m_selectionParts;   // per antenna: bits of the antennas part of it
    std::vector<std::vector<int32_t>> m_conflictRows;      // per antenna: the indices it conflicts with
    std::vector<int32_t> m_blockerStart;                   // antenna a's entries: [start[a], start[a + 1])
    std::vector<Blocker> m_blockerEntries;                 // per antenna, in radio list order
    std::vector<int32_t> m_blockerFill;
    uint32_t m_blockerPass = 1;                            // counts the indexes made
    // Bitsets over the antennas, m_words words each. The two matrices, a row per antenna,
    // made when the list is resolved. With the index, for the trials that skip out-of-band
    // radios and alternate receivers (every button's): per radio what its free slots exclude
    // for the other radios (nothing for a radio the trials skip), and the sums of the radios
    // before (prefix) and from (suffix) each radio in list order, as "at least one radio" and
    // "at least two radios".
    size_t m_words = 0;
    std::vector<uint64_t> m_conflictBits;   // antenna × words
    std::vector<uint64_t> m_fastBits;       // antenna × words
    std::vector<uint64_t> m_radioBits;      // radio × words
    std::vector<uint64_t> m_prefixBits;     // (radios + 1) × {once, twice} × words
    std::vector<uint64_t> m_suffixBits;     // (radios + 1) × {once, twice} × words
    // Per radio and side (receive, transmit): the antennas that at least one and at least two
    // of the other radios block, worked out when the radio is first asked about in a pass.
    mutable std::vector<uint32_t> m_blockedPass;   // per radio: the pass its bits are from
    std::vector<const CRadio*> m_blockedRadio;     // per radio index: the radio the index saw there
    mutable std::vector<uint64_t> m_blockedBits;   // radio × side × {once, twice} × words
    /// The radio's "at least one" bits for that side, the "at least two" bits following; null
    /// for a radio outside the list. (Inline while they are the pass's: every trial reads them.)
    const uint64_t* BlockedBits(const CRadio& r, bool asTransmit) const {
        const size_t ri = static_cast<size_t>(r.GetIndex());
        if (ri < m_blockedPass.size() && m_blockedPass[ri] == m_blockerPass && m_blockedRadio[ri] == &r)
            return m_blockedBits.data() + (ri * 2 + (asTransmit ? 1 : 0)) * 2 * m_words;
        return WorkOutBlockedBits(r, asTransmit);
    }
    const uint64_t* WorkOutBlockedBits(const CRadio& r, bool asTransmit) const;
    // What decides whether a radio in the way (h) can make room for another radio's buttons (r).
    // Per radio and pass, the candidates it may move to on each side, each free of every other
    // radio or blocked by exactly one (it may then go there only when that one is r).
    struct Place {
        int32_t antenna;    // -1: none
        bool blockedOnce;
    };
    struct MovePlaces {
        uint32_t pass = 0;
        uint64_t enableEpoch = 0;
        int32_t frequency = 0;
        std::vector<Place> tx, rx;
    };
    std::vector<MovePlaces> m_movePlaces;      // per radio
    // Per pair of radios and pass: the antennas r may take on each side with h left out,
    // and which of h's antennas at its new place would block r's on which side.
    struct MoveRoom {
        uint32_t pass = 0;
        std::vector<uint64_t> free;       // receive side, then transmit side (m_words each)
        bool txBlocksReceive = false, txBlocksTransmit = false;
        bool rxBlocksReceive = false, rxBlocksTransmit = false;
    };
    std::vector<MoveRoom> m_moveRoom;          // r × h
    std::vector<uint64_t> m_receiveBits;       // the antennas that may receive (not transmit-only)
    std::vector<uint64_t> m_transmitBits;      // the antennas that may transmit (not receive-only)
    /// The room h can make for r; null when the bits of the pass do not cover the two (the search
    /// is then made in full).
    const MoveRoom* RoomFor(const CRadio& r, const CRadio& h);
    /// The candidates h may move to; null as above.
    const MovePlaces* PlacesOf(const CRadio& h);
    /// FindMoveAside's answer for a button's trial (skipping out-of-band radios and alternate
    /// receivers, at the radio's own frequency), read from the room h can make.
    bool CanMoveAside(CRadio* r, CAntenna* te, CAntenna* x, CRadio* h);
    /// The other radio's free slots conflict with antenna index ai, as they count for r's side.
    bool SlotsBlock(const CRadio& r, const CRadio& p, int32_t ai, bool asTransmit) const;
    /// Antenna index ai is free of every radio but `but` for `who`, read from who's bits.
    bool FreeOfAllBut(const uint64_t* once, const CRadio& who, const CRadio& but, int32_t ai, bool asTransmit) const {
        if (ai < 0 || static_cast<size_t>(ai) >= m_antennas.size()) return true;
        const size_t w = static_cast<size_t>(ai) / 64;
        const uint64_t bit = uint64_t(1) << (ai % 64);
        if (!(once[w] & bit)) return true;
        if (once[m_words + w] & bit) return false;
        // Exactly one radio blocks: is it that one? For a radio that is neither a sub-receiver
        // nor has one, the other's bits say.
        const size_t bi = static_cast<size_t>(but.GetIndex());
        if (!who.GetMainRadio() && !who.GetSubReceiver() && &but != &who && bi < m_blockedPass.size() &&
            m_blockedRadio[bi] == &but)
            return (m_radioBits[bi * m_words + w] & bit) != 0;
        return SlotsBlock(who, but, ai, asTransmit);
    }
    uint64_t m_blockersEpoch = 0;
    bool m_blockersValid = false;
    bool m_blockerIndexOn = true;
    bool BlockersCurrent() const {
        // (The index leaves out-of-band radios and alternate receivers out: not while one of
        // them is pressing.)
        // (Nor while a radio's receivers give way: the index counts them.)
        return m_blockerIndexOn && m_blockersValid && m_blockersEpoch == CRadio::GetSelectionEpoch() &&
               !m_countEveryRadio && !(m_pressing && (m_pressing->IsOutOfBand() || m_pressing->IsAltReceiver())) &&
               !m_receiversGiveWay;
    }
    /// FinishPress's first part: the out-of-band radios in the way of the press move.
    void YieldOutOfBand(CRadio* radio);
    void Settle();
    void UpdateRotatorUsers();
    void AutoSelectBody(CRadio* radio, int32_t frequency, bool fallback);
    CAntenna* FindNearest(CRadio* radio, int32_t frequency, bool transmit);
    /// The fallback found nothing it may use: the radio is left without antennas at the new
    /// frequency, still out of band.
    void ClearOutOfBand(CRadio* radio, int32_t frequency);
    void StoreFrequency(CRadio* radio, int32_t frequency);
};

extern CAntennaList theAntennas;
