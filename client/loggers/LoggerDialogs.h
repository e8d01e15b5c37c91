// Public. The settings dialogs of the logger interfaces. Each works on the interface's radio
// records and on copies of its other settings: OK writes the radios and hands the copies back,
// Cancel changes nothing. RunLoggerDialog is the program's dialog runner of LoggerInterface.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "client/loggers/LoggerForms.h"
#include "client/loggers/LoggerInterface.h"

/// What every logger dialog does with its radio grids.
template <class Form>
class LoggerDialog : public Form {
public:
    LoggerDialog(const wxString& title, const wxSize& size, std::vector<LoggerRadio>& radios);

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnUseRadio(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    /// The interface's own fields: filled at init, read back on OK.
    virtual void LoadOwn() = 0;
    virtual void StoreOwn() = 0;

private:
    std::vector<LoggerRadio>& m_radios;
};

class N1mmInterface;
class DxlogInterface;
class WtInterface;
class OrInterface;
class WlInterface;

class N1mmInterfaceDialog : public LoggerDialog<wxfb_N1mmInterfaceDialog> {
public:
    explicit N1mmInterfaceDialog(N1mmInterface& logger);
    std::string address;
    int port;
    bool antennaKey, sendCaption, minimize;

protected:
    void LoadOwn() override;
    void StoreOwn() override;
};

class DxlogInterfaceDialog : public LoggerDialog<wxfb_DxlogInterfaceDialog> {
public:
    explicit DxlogInterfaceDialog(DxlogInterface& logger);
    std::string address;
    int port;
    bool antennaKey, minimize;

protected:
    void LoadOwn() override;
    void StoreOwn() override;
};

class WtInterfaceDialog : public LoggerDialog<wxfb_WtInterfaceDialog> {
public:
    explicit WtInterfaceDialog(WtInterface& logger);
    std::string station, address;
    int port;
    bool minimize;

protected:
    void LoadOwn() override;
    void StoreOwn() override;
};

class OrInterfaceDialog : public LoggerDialog<wxfb_OrInterfaceDialog> {
public:
    explicit OrInterfaceDialog(OrInterface& logger);
    std::string rigctld[2];

protected:
    void LoadOwn() override;
    void StoreOwn() override;
};

class WlInterfaceDialog : public LoggerDialog<wxfb_WlInterfaceDialog> {
public:
    explicit WlInterfaceDialog(WlInterface& logger);
    int poll;
    bool minimize;

protected:
    void LoadOwn() override;
    void StoreOwn() override;
};

/// Runs the dialog of the interface's class; on OK hands its settings back and returns true.
bool RunLoggerDialog(LoggerInterface& logger);
