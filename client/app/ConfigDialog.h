// Public. The operator's editor of the set of configured windows and interfaces: a tree of type
// nodes with the objects of each type under them, and Add, Delete and Edit. It works on a list
// that the caller prepared (read from the store, not started) and owns; the caller decides after
// the dialog whether the edited list replaces the running one.
#pragma once

#include <wx/treectrl.h>

#include "client/shell/ClientForms.h"
#include "client/core/ConfigManager.h"

class Configurable;

/// The data of every tree node but the root: the node's type code and its object (null for a
/// type node). Never owns the object.
class TreeItemData : public wxTreeItemData {
public:
    TreeItemData(int type, Configurable* object) : type(type), object(object) {}
    int32_t type;
    Configurable* object;
};

class ConfigDialog : public wxfb_ConfigDialog {
public:
    /// Title "ZEVO Client Configuration", 310 x 360 pixels, resizable.
    ConfigDialog(wxWindow* parent, ConfigurableList* list);

    /// The actions of the buttons, for the handlers and for tests.
    void DoAdd();
    void DoDelete();
    void DoEdit();
    void UpdateButtons();

    wxTreeCtrl* Tree() { return m_tree; }
    wxButton* AddButton() { return m_add; }
    wxButton* DeleteButton() { return m_delete; }
    wxButton* EditButton() { return m_edit; }
    /// The type node of a type code, or an invalid item.
    wxTreeItemId TypeNode(int type) const;

    /// Whether a type allows more than one object / deleting its objects.
    static bool AllowsMany(int type);
    static bool AllowsDelete(int type);

protected:
    void OnClose(wxCloseEvent& event) override;
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnTreeDoubleClick(wxMouseEvent& event) override;
    void OnTreeSelChanged(wxTreeEvent& event) override;
    void OnAdd(wxMouseEvent& event) override;
    void OnDelete(wxMouseEvent& event) override;
    void OnEdit(wxMouseEvent& event) override;
    void OnOK(wxMouseEvent& event) override;
    void OnCancel(wxMouseEvent& event) override;

private:
    void ApplyButtonRule(const wxTreeItemId& node);
    TreeItemData* Data(const wxTreeItemId& node) const;

    ConfigurableList* m_list;
    bool m_filled = false;
};
