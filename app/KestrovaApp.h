#pragma once

#include "platform/WinApp.h"

// The application: hands the program's resources to the layer, brings up the layer's services, then
// runs the contact window modally. The program's whole life is that modal run.
class CKestrovaApp : public CWinApp {
  public:
    CKestrovaApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
};
