#pragma once

#include "platform/Afx.h"

class CWnd;

// One data exchange between a dialog's members and its controls.
class CDataExchange {
  public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bFailed = FALSE;
};

// Text between an edit control and a member.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Loading limits the last exchanged edit control to nChars bytes of text;
// saving fails the exchange when value is longer.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
