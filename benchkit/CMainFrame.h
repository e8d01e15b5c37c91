// Benchkit's main frame: the File, View, Switch and Help menus, a toolbar and a status bar
// around the form view. Menu commands go through the document manager to the view.
#pragma once

#include <wx/docview.h>
#include <wx/timer.h>

/// Menu command IDs: the resource numbers less kMenuIdOffset, since the toolkit takes IDs
/// below 32767 only.
constexpr int kMenuIdOffset = 20000;
enum BenchkitCommandId {
    ID_FIRMWARE = 12775,
    ID_OPERATE = 12776,
    ID_RESET = 12777,
    ID_UNIT_ID = 12778,
    ID_COM_PORT = 12779,
    ID_CONNECT = 12785,
    ID_RELAYS = 12786,
    ID_STATUS = 12787,
    ID_DUMP_REGISTERS = 12788,
    ID_DUMP_MEMORY = 12789,
    ID_TEST = 12792,
    ID_VIEW_TOOLBAR = 12900,
    ID_VIEW_STATUS_BAR = 12901,
};

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    wxMenu* FileMenu() const { return m_fileMenu; }

protected:
    // The document manager would enable the toolbar's Print and open a print dialog; the
    // program prints nothing, so Print stays disabled as Cut, Copy and Paste are.
    bool TryBefore(wxEvent& event) override;

private:
    void OnToggleBar(wxCommandEvent&);
    void OnUpdateBar(wxUpdateUIEvent&);
    void OnKeyStateTimer(wxTimerEvent&);

    wxMenu* m_fileMenu = nullptr;
    wxTimer m_keyState;
};
