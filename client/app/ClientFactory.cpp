/*
 * Wires the client's wx-based pieces into the core: InstallClientShell gives the core a settings
 * backend, a factory for configurable objects, the transport maker, the network, button and
 * selector dialogs, log sinks and the system list colours. App::OnInit calls it before
 * ConfigManager::Initialize and before the main window is created. CreateClientConfigurable maps a
 * configurable type code to a new logger interface, display, selector or rotator object.
 */
#include "client/app/ClientFactory.h"

#include "client/app/ClientLogTarget.h"
#include "client/app/NetworkDialog.h"
#include "client/app/WxSettings.h"
#include "client/app/WxTransport.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/loggers/DxlogInterface.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/OrInterface.h"
#include "client/loggers/WlInterface.h"
#include "client/loggers/WxLoggerPlatform.h"
#include "client/loggers/WtInterface.h"
#include "client/windows/AntDisplay.h"
#include "client/windows/AntSelector.h"
#include "client/windows/AntSelectorDialog.h"
#include "client/windows/ButtonConfigDialog.h"
#include "client/windows/Rotator.h"
#include "client/windows/WxStyle.h"

#include <wx/settings.h>

Configurable* CreateClientConfigurable(int type) {
    switch (type) {
    case CONFIGURABLE_N1MM: return new N1mmInterface();
    case CONFIGURABLE_WINTEST: return new WtInterface();
    case CONFIGURABLE_WRITELOG: return new WlInterface();
    case CONFIGURABLE_ANTDISPLAY: return new AntDisplay();
    case CONFIGURABLE_ANTSELECTOR: return new AntSelector();
    case CONFIGURABLE_ROTATOR: return new Rotator();
    case CONFIGURABLE_OMNIRIG: return new OrInterface();
    case CONFIGURABLE_DXLOG: return new DxlogInterface();
    // Any other type code yields nullptr.
    default: return nullptr;
    }
}

void InstallClientShell() {
    // Static, so the backend handed to ConfigManager outlives this call and stays valid until
    // OnExit deletes the settings.
    static WxSettingsBackend backend;
    ConfigManager::SetBackend(&backend);
    ConfigManager::SetFactory(&CreateClientConfigurable);
    Communicator::SetTransportFactory(&WxTransport::Make);
    CommunicationsManager::SetNetworkDialog(&NetworkDialog::Run);
    ClientLogTarget::InstallCoreSinks();
    WxLoggerPlatform::Install();
    ButtonStyle::SetDialog(&ButtonConfigDialog::Run);
    AntSelector::SetDialog(&AntSelectorDialog::Run);
    // The colours are passed as functions, so the system colour is looked up when a lambda runs
    // rather than when the shell is installed.
    SelectorSettings::SetSystemColours(
        [] { return FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)); },
        [] { return FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)); });
}
