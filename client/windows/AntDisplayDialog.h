// Public. The antenna display's settings dialog: edits a copy of the display's name and
// settings; the sections are the entries of a tree that can be added, deleted, reordered by
// dragging and edited one at a time. Nothing reaches the display unless OK is pressed.
// User-interface thread only, in the dialog's modal loop.
#pragma once

#include <string>

#include "client/windows/AntDisplayDialogForm.h"
#include "client/windows/AntDisplaySettings.h"

/// The section an entry of the tree stands for.
class SectionData : public wxTreeItemData {
public:
    explicit SectionData(const DisplaySection& s) : section(s) {}
    DisplaySection section;
};

class AntDisplayDialog : public wxfb_AntDisplayDialog {
public:
    using wxfb_AntDisplayDialog::wxfb_AntDisplayDialog;

    std::string name;
    DisplaySettings settings;

    /// The section a new entry gets, from the entries there are and the selected one.
    DisplaySection NewSection() const;

    // For tests: the tree, and the button presses as the mouse makes them.
    wxTreeCtrl* Tree() const { return m_tree; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnBeginDrag(wxTreeEvent& event) override;
    void OnEndDrag(wxTreeEvent& event) override;
    void OnSelChanged(wxTreeEvent& event) override;
    void OnLabelLeave(wxMouseEvent& event) override;
    void OnFont(wxCommandEvent& event) override;
    void OnSelectedColor(wxCommandEvent& event) override;
    void OnUnavailableColor(wxCommandEvent& event) override;
    void OnBackgroundColor(wxCommandEvent& event) override;
    void OnNew(wxMouseEvent& event) override;
    void OnDelete(wxMouseEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void SaveSection(const wxTreeItemId& item);
    void LoadSection(const wxTreeItemId& item);
    SectionData* Data(const wxTreeItemId& item) const;

    wxTreeItemId m_draggedItem;
};
