// Public. The client's application object: names the application, opens the settings store,
// creates the main window, and at the end writes the store by deleting it.
#pragma once

#include <wx/app.h>

class App : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};
