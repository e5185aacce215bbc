#pragma once

#include "platform/Afx.h"

// The application object. Exactly one exists; main() runs InitInstance and,
// when it returns FALSE (the program's whole life ran inside it), ExitInstance,
// whose result becomes the exit status.
class CWinApp {
  public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The executable's file name without directory and extension.
    const CString& AppName() const { return m_strAppName; }
    void SetAppName(const CString& name) { m_strAppName = name; }

    CWnd* m_pMainWnd = nullptr;

  private:
    CString m_strAppName;
};
