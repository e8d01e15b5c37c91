/*
 * Converts the antenna display's stored colours and persists its settings block. Read and Write
 * walk the display's group and then one numbered subgroup per section through ForEachSubgroup,
 * which always restores the group path afterwards. ConcreteColour resolves the system list-box
 * marker through a function installed by SetListBoxColourSource. Copying a section never carries
 * its configuration pointer.
 */
#include "client/windows/AntDisplaySettings.h"

#include "client/core/SettingsStore.h"

namespace {

// Null until SetListBoxColourSource installs a source; ConcreteColour then falls back to white.
ListBoxColourFn g_listBoxColour = nullptr;

// Runs f with each section subgroup selected in turn, then selects the display's group again.
template <typename F>
void ForEachSubgroup(SettingsStore& store, size_t count, F f) {
    // The path is restored after the loop so that keys read or written after the sections land in
    // the display's group again; with a count of 0 only the restore runs.
    const std::string base = store.GetPath();
    for (size_t i = 0; i < count; ++i) {
        store.SetPath(base + "/" + std::to_string(i));
        f(i);
    }
    store.SetPath(base);
}

}  // namespace

void SetListBoxColourSource(ListBoxColourFn fn) { g_listBoxColour = fn; }

int ConcreteColour(int stored) {
    if (stored != kSystemListBoxColour) return stored;
    // Without a source the fallback is StoredColour(255, 255, 255) = 255 + 65280 + 16711680 =
    // 16777215.
    return g_listBoxColour ? g_listBoxColour() : StoredColour(255, 255, 255);
}

DisplaySection::DisplaySection(const DisplaySection& other) { *this = other; }

DisplaySection& DisplaySection::operator=(const DisplaySection& other) {
    // Self-assignment returns early; otherwise the last step would null the configuration of the
    // display's own section and lose its reference.
    if (this == &other) return *this;
    station = other.station;
    radio = other.radio;
    label = other.label;
    showtxrx = other.showtxrx;
    center = other.center;
    maxantennas = other.maxantennas;
    firstShown = other.firstShown;
    lastTxIndex = other.lastTxIndex;
    // The configuration is never copied, so only the display's own sections hold one and only the
    // display releases it.
    configuration = nullptr;
    return *this;
}

int DisplaySection::LineCount() const {
    // Example: maxantennas 1 with showtxrx gives 2 lines; maxantennas 3 gives 3 whatever showtxrx
    // is; 0 or a negative count gives 0.
    if (maxantennas == 1 && showtxrx) return 2;
    return maxantennas > 0 ? maxantennas : 0;
}

void DisplaySettings::Read(SettingsStore& s) {
    returntologger = s.ReadBool("returntologger", false);
    allowresize = s.ReadBool("allowresize", true);
    selectantennas = s.ReadBool("selectantennas", false);
    boldselected = s.ReadBool("boldselected", false);
    italicunavailable = s.ReadBool("italicunavailable", false);
    initialwidth = s.ReadInt("initialwidth", 20);
    font = s.ReadString("font", "");
    normalcolor = s.ReadInt("normalcolor", 0);
    selectedcolor = s.ReadInt("selectedcolor", 0);
    // 8421504 equals StoredColour(128, 128, 128).
    unavailablecolor = s.ReadInt("unavailablecolor", 8421504);
    backgroundcolor = s.ReadInt("backgroundcolor", kSystemListBoxColour);

    sections.clear();
    // One section per subgroup, read by position from subgroups 0 to n-1; firstShown, lastTxIndex
    // and configuration keep their defaults.
    ForEachSubgroup(s, s.GroupNames().size(), [&](size_t) {
        DisplaySection section;
        section.station = s.ReadInt("station", 0);
        section.radio = s.ReadInt("radio", 0);
        section.label = s.ReadString("label", "");
        section.center = s.ReadBool("center", false);
        section.showtxrx = s.ReadBool("showtxrx", false);
        section.maxantennas = s.ReadInt("maxantennas", 1);
        sections.push_back(section);
    });
}

void DisplaySettings::Write(SettingsStore& s) const {
    s.WriteBool("returntologger", returntologger);
    s.WriteBool("allowresize", allowresize);
    s.WriteBool("selectantennas", selectantennas);
    s.WriteBool("boldselected", boldselected);
    s.WriteBool("italicunavailable", italicunavailable);
    s.WriteInt("initialwidth", initialwidth);
    s.Write("font", font);
    s.WriteInt("normalcolor", normalcolor);
    s.WriteInt("selectedcolor", selectedcolor);
    s.WriteInt("unavailablecolor", unavailablecolor);
    // A kSystemListBoxColour background is stored as a concrete colour, so a later Read gets a
    // real colour, not -1.
    s.WriteInt("backgroundcolor", ConcreteColour(backgroundcolor));
    ForEachSubgroup(s, sections.size(), [&](size_t i) {
        const DisplaySection& section = sections[i];
        s.WriteInt("station", section.station);
        s.WriteInt("radio", section.radio);
        s.Write("label", section.label);
        s.WriteBool("center", section.center);
        s.WriteBool("showtxrx", section.showtxrx);
        s.WriteInt("maxantennas", section.maxantennas);
    });
}
