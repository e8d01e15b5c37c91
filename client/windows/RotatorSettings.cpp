/*
 * Reads and writes the rotator display's settings by walking one table that ties each key to a
 * member, or to a compass pointer slot, and to the text assumed when the key is missing. Read and
 * Write visit the same table in the same order, so a key added to kKeys is handled by both. The
 * direction-button actions follow under numbered keys, and their count is taken from the button
 * grid each time.
 */
#include "client/windows/RotatorSettings.h"

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"
#include "client/core/SettingsStore.h"

namespace {

using S = RotatorSettings;
// A pointer to member cannot name an array element, so the four compass pointer colours are
// addressed by their index into compasspointer instead.
struct PointerColour { int index; };
using Field = std::variant<bool S::*, int S::*, std::string S::*, ButtonStyle S::*, PointerColour>;

// For bool and int fields the missing text goes through atoi, so "1" reads as true and "-1" as -1;
// string fields take it as it stands. This text, not the member's initializer, is what Read passes
// as the default for a key.
struct Key {
    const char* key;
    Field field;
    const char* missing;   // the value assumed when the key is missing (styles: none)
};

// Every key in the order it is read and written.
const Key kKeys[] = {
    {"showrotatorname", &S::showrotatorname, "0"},
    {"showrotatordirection", &S::showrotatordirection, "0"},
    {"showifnorotator", &S::showifnorotator, "1"},
    {"returntologger", &S::returntologger, "1"},
    {"allowresize", &S::allowresize, "1"},
    {"backgroundcolor", &S::backgroundcolor, "-1"},
    {"rotatorselection", &S::rotatorselection, "5"},
    {"useOffset", &S::useOffset, "0"},
    {"showfixed", &S::showfixed, "0"},
    {"fixed", &S::fixed, "Fixed"},
    {"selectionconfig", &S::selectionconfig, ""},
    {"station", &S::station, "1"},
    {"radio", &S::radio, "1"},
    {"rotatorname", &S::rotatorname, ""},
    {"rotator", &S::rotator, "1"},
    {"selectionbuttons", &S::selectionbuttons, "1"},
    {"selectionrows", &S::selectionrows, "2"},
    {"selectioncolumns", &S::selectioncolumns, "3"},
    {"compass", &S::compass, "2"},
    {"compassallowinput", &S::compassallowinput, "1"},
    {"compassshownames", &S::compassshownames, "0"},
    {"compassnamesfont", &S::compassnamesfont, ""},
    {"compassnamesfontcolor", &S::compassnamesfontcolor, "0"},
    {"pointerlength", &S::pointerlength, "90"},
    {"compassshowbeamwidth", &S::compassshowbeamwidth, "0"},
    {"compassshowlobes", &S::compassshowlobes, "1"},
    {"compassnumber", &S::compassnumber, "1"},
    {"compassfile", &S::compassfile, ""},
    {"compasspointer1", PointerColour{0}, "1052927"},
    {"compasspointer2", PointerColour{1}, "1113872"},
    {"compasspointer3", PointerColour{2}, "16715792"},
    {"compasspointer4", PointerColour{3}, "1114111"},
    {"digital", &S::digital, "0"},
    {"digitalallowinput", &S::digitalallowinput, "0"},
    {"digitalconfig", &S::digitalconfig, ""},
    {"digitalbuttontext", &S::digitalbuttontext, "Rotate"},
    {"digitalfont", &S::digitalfont, ""},
    {"digitalfontcolor", &S::digitalfontcolor, "0"},
    {"buttons", &S::buttons, "1"},
    {"buttonsrows", &S::buttonsrows, "2"},
    {"buttonscolumns", &S::buttonscolumns, "3"},
    {"buttonsconfig", &S::buttonsconfig, ""},
    {"ccw", &S::ccw, "CCW"},
    {"cw", &S::cw, "CW"},
    {"stop", &S::stop, "STOP"},
};

// The usual overload set for std::visit: it inherits every lambda's call operator, and the
// deduction guide lets Visitor{...} be written without naming the lambda types.
template <class... F> struct Visitor : F... { using F::operator()...; };
template <class... F> Visitor(F...) -> Visitor<F...>;

// The key of one direction-button action; for example, index 4 gives "button_4".
std::string ActionKey(int index) { return "button_" + std::to_string(index); }

}  // namespace

// Gives how many action entries a rows x columns grid needs; Read and Write both size the numbered
// action keys through it.
int RotatorSettings::ButtonCount(int rows, int columns, const char* what) {
    // The product is taken in 64 bits so that a grid such as 100000 x 100000 cannot overflow
    // before it is compared with kMaxButtons.
    const int64_t n = static_cast<int64_t>(rows) * columns;
    // A side below 1 means no buttons, even where two negative sides would give a positive
    // product: -2 x -3 returns 0, not 6.
    if (rows < 1 || columns < 1) return 0;
    // For example, 200 x 100 is 20000, which is logged and cut to 10000.
    if (n > kMaxButtons) {
        ClientLog(CLIENT_LOG_MESSAGE, "Rotator display: %d x %d %s are too many, using %d", rows,
                  columns, what, kMaxButtons);
        return kMaxButtons;
    }
    return static_cast<int>(n);
}

// Fills every field from the store, then rebuilds the action list for the grid just read, which is
// why the rows and columns keys are read before this step.
void RotatorSettings::Read() {
    SettingsStore& s = *ConfigManager::Settings;
    for (const Key& k : kKeys) {
        std::visit(Visitor{
                       [&](bool S::*f) { this->*f = s.ReadBool(k.key, std::atoi(k.missing) != 0); },
                       [&](int S::*f) { this->*f = s.ReadInt(k.key, std::atoi(k.missing)); },
                       [&](std::string S::*f) { this->*f = s.ReadString(k.key, k.missing); },
                       [&](ButtonStyle S::*f) { (this->*f).ReadConfig(k.key); },
                       [&](PointerColour p) {
                           compasspointer[p.index] = s.ReadInt(k.key, std::atoi(k.missing));
                       },
                   },
                   k.field);
    }
    // Clearing first makes the list hold exactly the grid's count afterwards, whatever was there
    // before; a numbered key missing from the store reads as action 0.
    actions.clear();
    const int n = ButtonCount(buttonsrows, buttonscolumns, "direction buttons");
    for (int i = 0; i < n; ++i) actions.push_back(s.ReadInt(ActionKey(i), 0));
}

void RotatorSettings::Write() const {
    SettingsStore& s = *ConfigManager::Settings;
    for (const Key& k : kKeys) {
        std::visit(Visitor{
                       [&](bool S::*f) { s.WriteBool(k.key, this->*f); },
                       [&](int S::*f) {
                           const int v = this->*f;
                           // Only the background colour is passed through ConcreteColour before it
                           // is stored; every other int, including the font and pointer colours,
                           // is written as held.
                           s.WriteInt(k.key, f == &S::backgroundcolor ? ConcreteColour(v) : v);
                       },
                       [&](std::string S::*f) { s.Write(k.key, this->*f); },
                       [&](ButtonStyle S::*f) { (this->*f).WriteConfig(k.key); },
                       [&](PointerColour p) { s.WriteInt(k.key, compasspointer[p.index]); },
                   },
                   k.field);
    }
    // The count is recomputed from the current grid, so entries beyond it are not written and a
    // short list is padded with 0. For example, a 2 x 3 grid with four actions writes button_4 and
    // button_5 as 0.
    const int n = ButtonCount(buttonsrows, buttonscolumns, "direction buttons");
    for (int i = 0; i < n; ++i) {
        s.WriteInt(ActionKey(i), static_cast<size_t>(i) < actions.size() ? actions[i] : 0);
    }
}
