/*
 * Implements the configuration dialog over the caller's list. A fixed table gives each type's
 * place in the tree and whether it takes several objects and allows deletion. OnInitDialog adds
 * one bold type node per table row and hangs each list object under its type's node. Each node's
 * TreeItemData carries the type and the object pointer. Button enabling, double clicks, Add,
 * Delete and Edit all read that data from the chosen node and keep the tree and the list in step.
 */
#include "client/app/ConfigDialog.h"

#include <wx/log.h>

#include <algorithm>

#include "client/core/Configurable.h"

namespace {

struct TypeRow {
    int type;
    bool many;
    bool deletable;
};
// The type nodes, in the order the tree shows them.
const TypeRow kTypeRows[] = {
    {CONFIGURABLE_NETWORK, false, false},    {CONFIGURABLE_DXLOG, false, true},
    {CONFIGURABLE_N1MM, false, true},        {CONFIGURABLE_WINTEST, false, true},
    {CONFIGURABLE_WRITELOG, false, true},    {CONFIGURABLE_OMNIRIG, false, true},
    {CONFIGURABLE_ANTDISPLAY, true, true},   {CONFIGURABLE_ANTSELECTOR, true, true},
    {CONFIGURABLE_ROTATOR, true, true},
};

// Linear search of the table; null for a type it lacks, so AllowsMany and AllowsDelete are false
// for that type.
const TypeRow* Row(int type) {
    for (const TypeRow& r : kTypeRows) {
        if (r.type == type) return &r;
    }
    return nullptr;
}

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

}  // namespace

bool ConfigDialog::AllowsMany(int type) {
    const TypeRow* r = Row(type);
    return r && r->many;
}

bool ConfigDialog::AllowsDelete(int type) {
    const TypeRow* r = Row(type);
    return r && r->deletable;
}

ConfigDialog::ConfigDialog(wxWindow* parent, ConfigurableList* list)
    : wxfb_ConfigDialog(parent, wxID_ANY, "ZEVO Client Configuration", wxDefaultPosition,
                        wxSize(310, 360), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_list(list) {}

// Null for an invalid item, such as an empty selection, and for the root, which was added without
// data.
TreeItemData* ConfigDialog::Data(const wxTreeItemId& node) const {
    return node.IsOk() ? static_cast<TreeItemData*>(m_tree->GetItemData(node)) : nullptr;
}

// Only the root's direct children are scanned, so object nodes are never matched.
wxTreeItemId ConfigDialog::TypeNode(int type) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId n = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); n.IsOk();
         n = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
        if (Data(n) && Data(n)->type == type) return n;
    }
    return wxTreeItemId();
}

void ConfigDialog::OnInitDialog(wxInitDialogEvent&) {
    // Guards against a second init event adding every node again.
    if (m_filled) return;
    m_filled = true;
    const wxTreeItemId root = m_tree->AddRoot("Root");
    for (const TypeRow& r : kTypeRows) {
        const wxTreeItemId node = m_tree->AppendItem(root, W(Configurable::TypeName(r.type)), -1,
                                                     -1, new TreeItemData(r.type, nullptr));
        m_tree->SetItemBold(node, true);
    }
    // An object whose type has no type node stays in the list but is not shown.
    for (const auto& object : *m_list) {
        const wxTreeItemId parent = TypeNode(object->GetType());
        if (!parent.IsOk()) continue;
        m_tree->AppendItem(parent, W(object->GetName()), -1, -1,
                           new TreeItemData(object->GetType(), object.get()));
    }
    m_tree->ExpandAll();
    CentreOnScreen(wxBOTH);
}

// Add is on for a many-object type on any of its nodes, and for a single-object type only on its
// empty type node. For example, a network node with one child gets Add off, while any rotator node
// gets Add on. Delete is on only for object nodes of deletable types, so the network object cannot
// be deleted. Edit is on for any object node.
void ConfigDialog::ApplyButtonRule(const wxTreeItemId& node) {
    TreeItemData* d = Data(node);
    if (!d) {
        m_add->Enable(false);
        m_delete->Enable(false);
        m_edit->Enable(false);
        return;
    }
    const bool typeNode = d->object == nullptr;
    m_add->Enable(AllowsMany(d->type) || (typeNode && m_tree->GetChildrenCount(node, false) == 0));
    m_delete->Enable(!typeNode && AllowsDelete(d->type));
    m_edit->Enable(!typeNode);
}

void ConfigDialog::OnTreeSelChanged(wxTreeEvent& event) { ApplyButtonRule(event.GetItem()); }

void ConfigDialog::UpdateButtons() { ApplyButtonRule(m_tree->GetSelection()); }

// On a full single-object type node, the double click edits its only object instead of adding.
void ConfigDialog::OnTreeDoubleClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId node = m_tree->HitTest(event.GetPosition(), flags);
    TreeItemData* d = Data(node);
    if (!d) return;
    if (d->object) {
        m_tree->SelectItem(node);
        DoEdit();
    } else if (AllowsMany(d->type) || m_tree->GetChildrenCount(node, false) == 0) {
        m_tree->SelectItem(node);
        DoAdd();
    } else {
        wxTreeItemIdValue cookie;
        const wxTreeItemId child = m_tree->GetFirstChild(node, cookie);
        if (Data(child) && Data(child)->object) {
            m_tree->SelectItem(child);
            DoEdit();
        }
    }
}

void ConfigDialog::DoAdd() {
    const wxTreeItemId selected = m_tree->GetSelection();
    TreeItemData* d = Data(selected);
    if (!d) {
        wxLogMessage("Error: Object being added does not exist");
        return;
    }
    const int type = d->type;
    Configurable* object = ConfigManager::CreateConfigurable(type);
    if (!object) {
        wxLogMessage("Error: Could not create object to add");
        return;
    }
    // The free id is taken from the list before the new object joins it.
    object->SetId(ConfigManager::FindFreeId(*m_list));
    object->SetType(type);
    m_list->emplace_back(object);
    // With an object node selected, the new node goes under that object's type node.
    const wxTreeItemId parent = d->object ? m_tree->GetItemParent(selected) : selected;
    const wxTreeItemId node =
        m_tree->AppendItem(parent, W(object->GetName()), -1, -1, new TreeItemData(type, object));
    if (object->Configure()) {
        m_tree->SetItemText(node, W(object->GetName()));
        m_tree->EnsureVisible(node);
    } else {
        // The object was appended last, so pop_back removes exactly it. The tree data never owns
        // the object, so deleting the node afterwards frees nothing twice.
        m_list->pop_back();   // deletes the object
        m_tree->Delete(node);
    }
    UpdateButtons();
}

void ConfigDialog::DoDelete() {
    const wxTreeItemId selected = m_tree->GetSelection();
    TreeItemData* d = Data(selected);
    if (!d) {
        wxLogMessage("Error: Object being deleted does not exist");
        return;
    }
    if (!d->object) {
        wxLogMessage("Error: Object being deleted is not configurable");
        return;
    }
    Configurable* object = d->object;
    // The object is matched by pointer identity. If it is not in the list, only the tree node
    // goes.
    auto it = std::find_if(m_list->begin(), m_list->end(),
                           [&](const auto& c) { return c.get() == object; });
    if (it != m_list->end()) m_list->erase(it);
    m_tree->Delete(selected);
    UpdateButtons();
}

void ConfigDialog::DoEdit() {
    const wxTreeItemId selected = m_tree->GetSelection();
    TreeItemData* d = Data(selected);
    if (!d) {
        wxLogMessage("Error: Object being edited does not exist");
        return;
    }
    // A type node has nothing to edit and is skipped without a message.
    if (!d->object) return;
    // The node's text is refreshed whether or not Configure reports success.
    d->object->Configure();
    m_tree->SetItemText(selected, W(d->object->GetName()));
}

void ConfigDialog::OnAdd(wxMouseEvent&) { DoAdd(); }
void ConfigDialog::OnDelete(wxMouseEvent&) { DoDelete(); }
void ConfigDialog::OnEdit(wxMouseEvent&) { DoEdit(); }
// OK and Cancel only end the modal loop and leave the list as edited.
void ConfigDialog::OnOK(wxMouseEvent&) { EndModal(wxID_OK); }
void ConfigDialog::OnCancel(wxMouseEvent&) { EndModal(wxID_CANCEL); }
void ConfigDialog::OnClose(wxCloseEvent&) { EndModal(wxID_CANCEL); }
