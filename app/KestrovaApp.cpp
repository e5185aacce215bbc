/*
 * Brings up the sockets, then the common controls and rich edit support, runs the contact dialog
 * modally, and ends the sockets on exit.
 */
#include "app/KestrovaApp.h"

#include "app/StartupFailure.h"
#include "res/Resources.h"
#include "ui/KestrovaDlg.h"

CKestrovaApp::CKestrovaApp() {
    AfxSetResources(KestrovaResources());
}

BOOL CKestrovaApp::InitInstance() {
    if (!AfxSocketInit()) FatalStartupFailure("Failed to init support for sockets");
    AfxInitCommonControls();
    if (!AfxInitRichEdit()) {
        AfxMessageBox("Failed to init rich editting", MB_OK);
        return FALSE;
    }
    CWinApp::InitInstance();

    CKestrovaDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is a local, so the pointer is cleared before it would dangle.
    m_pMainWnd = nullptr;
    return FALSE;
}

int CKestrovaApp::ExitInstance() {
    AfxSocketTerm();
    return CWinApp::ExitInstance();
}
