/*
 * Runs the antenna display's settings dialog on its own copy of the name and settings.
 * OnInitDialog fills the controls and makes one tree entry per section, and each entry holds its
 * own SectionData copy. The station, radio, label and flag controls show only the selected entry.
 * SaveSection writes them back into that entry's data and LoadSection reads them from another
 * entry, so a selection change, New and OK each save the selected entry. The font and colour
 * pickers work on the settings copy directly. OnOK rebuilds settings.sections from the entries in
 * tree order.
 */
#include "client/windows/AntDisplayDialog.h"

#include <algorithm>

#include "client/windows/WxStyle.h"

namespace {

// Tree labels and text fields carry wxString while the settings hold std::string; both directions
// go through UTF-8, so non-ASCII labels survive the round trip.
wxString Text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Text(const wxString& s) { return s.ToStdString(wxConvUTF8); }

}  // namespace

// Null for an invalid id and for an item whose data is not a SectionData, such as the root added
// without data, so callers may pass an empty selection straight in.
SectionData* AntDisplayDialog::Data(const wxTreeItemId& item) const {
    return item.IsOk() ? dynamic_cast<SectionData*>(m_tree->GetItemData(item)) : nullptr;
}

void AntDisplayDialog::OnInitDialog(wxInitDialogEvent&) {
    m_title->SetValue(Text(name));
    m_returnToLogger->SetValue(settings.returntologger);
    m_allowResizing->SetValue(settings.allowresize);
    m_selectAntennas->SetValue(settings.selectantennas);
    m_boldSelected->SetValue(settings.boldselected);
    m_italicUnavailable->SetValue(settings.italicunavailable);
    m_initialWidth->SetValue(settings.initialwidth);
    // The pickers below are handed these same settings fields along with the sample or swatch that
    // shows them.
    ShowFontSample(FontFromDescription(settings.font),
                   ToWxColour(static_cast<ColourValue>(settings.normalcolor)), m_fontSample);
    PaintSwatch(m_selectedSwatch, WindowColour(settings.selectedcolor));
    PaintSwatch(m_unavailableSwatch, WindowColour(settings.unavailablecolor));
    PaintSwatch(m_backgroundSwatch, WindowColour(settings.backgroundcolor));

    // The tree's style hides the root, so sections appear as top-level entries; edits stay in the
    // entries' copies until OK.
    const wxTreeItemId root = m_tree->AddRoot("Root");
    for (const DisplaySection& s : settings.sections) {
        m_tree->AppendItem(root, Text(s.label), -1, -1, new SectionData(s));
    }
    // A display with no sections still opens with one entry; with the tree still empty, NewSection
    // gives station 1, radio 1, labelled "Station 1 Radio 1".
    if (settings.sections.empty()) {
        const DisplaySection s = NewSection();
        m_tree->AppendItem(root, Text(s.label), -1, -1, new SectionData(s));
    }
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(root, cookie);
    if (first.IsOk()) {
        m_tree->SelectItem(first);
        LoadSection(first);   // the selection event does not come for a programmatic select
    }
    m_tree->SetFocus();
    CentreOnParent();
}

// Copies the per-section controls into the item's own data and retitles the entry; does nothing
// for an invalid item or one without data.
void AntDisplayDialog::SaveSection(const wxTreeItemId& item) {
    SectionData* data = Data(item);
    if (!data) return;
    DisplaySection& s = data->section;
    s.station = m_station->GetValue();
    s.radio = m_radio->GetValue();
    s.label = Text(m_label->GetValue());
    s.showtxrx = m_showTxRx->GetValue();
    s.center = m_center->GetValue();
    s.maxantennas = m_maxAntennas->GetValue();
    m_tree->SetItemText(item, m_label->GetValue());
}

void AntDisplayDialog::LoadSection(const wxTreeItemId& item) {
    const SectionData* data = Data(item);
    if (!data) return;
    const DisplaySection& s = data->section;
    m_station->SetValue(s.station);
    m_radio->SetValue(s.radio);
    m_label->SetValue(Text(s.label));
    m_showTxRx->SetValue(s.showtxrx);
    m_center->SetValue(s.center);
    m_maxAntennas->SetValue(s.maxantennas);
}

// Save before load: the controls still hold the old entry's edits, and loading first would
// overwrite them before they were stored.
void AntDisplayDialog::OnSelChanged(wxTreeEvent& event) {
    SaveSection(event.GetOldItem());
    LoadSection(event.GetItem());
}

// Here only the entry's text follows the label field, as the mouse leaves it; the section's stored
// label changes when SaveSection runs.
void AntDisplayDialog::OnLabelLeave(wxMouseEvent& event) {
    const wxTreeItemId item = m_tree->GetSelection();
    if (item.IsOk()) m_tree->SetItemText(item, m_label->GetValue());
    event.Skip();
}

void AntDisplayDialog::OnFont(wxCommandEvent&) {
    PickFont(this, settings.font, settings.normalcolor, m_fontSample);
}

void AntDisplayDialog::OnSelectedColor(wxCommandEvent&) {
    PickColour(this, settings.selectedcolor, m_selectedSwatch);
}

void AntDisplayDialog::OnUnavailableColor(wxCommandEvent&) {
    PickColour(this, settings.unavailablecolor, m_unavailableSwatch);
}

void AntDisplayDialog::OnBackgroundColor(wxCommandEvent&) {
    PickColour(this, settings.backgroundcolor, m_backgroundSwatch);
}

// Reads the entries' stored data, not the controls: the selected entry's flags are copied, station
// and radio are chosen from the entries as below, and the label is made from the two numbers.
DisplaySection AntDisplayDialog::NewSection() const {
    DisplaySection s;
    const SectionData* selected = Data(m_tree->GetSelection());
    if (selected) {
        s.showtxrx = selected->section.showtxrx;
        s.center = selected->section.center;
        s.maxantennas = selected->section.maxantennas;
    }
    std::vector<const DisplaySection*> entries;
    const wxTreeItemId root = m_tree->GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = root.IsOk() ? m_tree->GetFirstChild(root, cookie) : wxTreeItemId();
         i.IsOk(); i = m_tree->GetNextChild(root, cookie)) {
        if (const SectionData* d = Data(i)) entries.push_back(&d->section);
    }
    if (entries.empty()) {
        s.station = 1;
        s.radio = 1;
    } else if (entries.size() == 1) {
        const DisplaySection& only = *entries.front();
        s.showtxrx = only.showtxrx;
        s.center = only.center;
        s.maxantennas = only.maxantennas;
        s.station = only.radio == 1 ? only.station : only.station + 1;
        s.radio = only.radio == 1 ? 2 : 1;
    } else {
        // With several entries, the station and radio maxima are taken separately. If no radio is
        // above 1, the next station starts; otherwise the highest station gets the next radio. For
        // example, (1,1),(2,1) gives (3,1), and (1,1),(1,2) gives (1,3).
        int station = 0, radio = 0;
        for (const DisplaySection* e : entries) {
            station = std::max(station, e->station);
            radio = std::max(radio, e->radio);
        }
        s.station = radio == 1 ? station + 1 : station;
        s.radio = radio == 1 ? 1 : radio + 1;
    }
    s.label = "Station " + std::to_string(s.station) + " Radio " + std::to_string(s.radio);
    return s;
}

// NewSection runs before SaveSection, so it sees the selected entry's stored values. The new entry
// goes right after the selected one, or at the end when nothing is selected, and the selection is
// not moved to it.
void AntDisplayDialog::OnNew(wxMouseEvent&) {
    const DisplaySection s = NewSection();
    const wxTreeItemId selected = m_tree->GetSelection();
    SaveSection(selected);
    const wxTreeItemId root = m_tree->GetRootItem();
    if (selected.IsOk()) {
        m_tree->InsertItem(root, selected, Text(s.label), -1, -1, new SectionData(s));
    } else {
        m_tree->AppendItem(root, Text(s.label), -1, -1, new SectionData(s));
    }
}

// The tree frees the deleted entry's SectionData along with the item.
void AntDisplayDialog::OnDelete(wxMouseEvent&) {
    const wxTreeItemId selected = m_tree->GetSelection();
    if (selected.IsOk()) m_tree->Delete(selected);
}

void AntDisplayDialog::OnBeginDrag(wxTreeEvent& event) {
    m_draggedItem = event.GetItem();
    // wxWidgets refuses a tree drag unless the begin-drag handler allows it.
    event.Allow();
}

// p counts the entries that end above the drop point and becomes the insert position.
void AntDisplayDialog::OnEndDrag(wxTreeEvent& event) {
    if (!m_draggedItem.IsOk()) return;
    const int y = event.GetPoint().y;
    const wxTreeItemId root = m_tree->GetRootItem();
    size_t p = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = m_tree->GetFirstChild(root, cookie); i.IsOk();
         i = m_tree->GetNextChild(root, cookie)) {
        wxRect r;
        // An entry without a visible rectangle ends the scan, leaving p at the count so far.
        if (!m_tree->GetBoundingRect(i, r)) break;
        if (y < r.y) break;
        // Above this row the drop goes before it; inside the row, it goes before in the upper half
        // and after in the lower. A row at y 20 with height 18 spans 20 to 36 with midpoint
        // (40+17)/2 = 28, so a drop at y 30 lands after it.
        if (y < r.y + r.height - 1) {
            if (y > (2 * r.y + r.height - 1) / 2) ++p;
            break;
        }
        ++p;
    }
    // The new entry takes the same SectionData pointer, and the old item's data is cleared before
    // deletion so the tree does not free what the moved entry now holds. p also counts the dragged
    // entry when it sat above the drop, and deleting it closes that gap: dragging the first of
    // three entries below the third gives p 3, and it ends up third.
    SectionData* data = Data(m_draggedItem);
    const wxTreeItemId moved =
        m_tree->InsertItem(root, p, m_tree->GetItemText(m_draggedItem), -1, -1, data);
    if (moved.IsOk()) {
        m_tree->SetItemData(m_draggedItem, nullptr);
        m_tree->Delete(m_draggedItem);
        m_draggedItem = wxTreeItemId();
        m_tree->SelectItem(moved);
    }
}

void AntDisplayDialog::OnCancel(wxCommandEvent&) { EndModalCancel(this); }

void AntDisplayDialog::OnOK(wxCommandEvent&) {
    // Saving first lets edits still in the controls reach the selected entry's data before the
    // entries are read.
    SaveSection(m_tree->GetSelection());
    settings.sections.clear();
    const wxTreeItemId root = m_tree->GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = m_tree->GetFirstChild(root, cookie); i.IsOk();
         i = m_tree->GetNextChild(root, cookie)) {
        if (const SectionData* d = Data(i)) {
            // Each section is rebuilt from its entry's six fields in tree order, so a drag sets
            // the display's section order.
            DisplaySection s;
            s.station = d->section.station;
            s.radio = d->section.radio;
            s.label = d->section.label;
            s.center = d->section.center;
            s.showtxrx = d->section.showtxrx;
            s.maxantennas = d->section.maxantennas;
            settings.sections.push_back(s);
        }
    }
    // The name and the flags are read from the controls only here; the font and colours were
    // already handled by the pickers.
    name = Text(m_title->GetValue());
    settings.returntologger = m_returnToLogger->GetValue();
    settings.allowresize = m_allowResizing->GetValue();
    settings.selectantennas = m_selectAntennas->GetValue();
    settings.boldselected = m_boldSelected->GetValue();
    settings.italicunavailable = m_italicUnavailable->GetValue();
    settings.initialwidth = m_initialWidth->GetValue();
    EndModal(wxID_OK);
}
