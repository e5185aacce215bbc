/*
 * Moves text between controls and members in the direction of m_bSaveAndValidate, and limits its
 * length. DDV_MaxChars must follow its control's DDX_Text, which leaves the id in m_idLastControl.
 */
#include "platform/DataExchange.h"

#include "platform/Edit.h"

// An exchange stops at its first failure: later members keep their values.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bFailed) return;
    pDX->m_idLastControl = nIDC;
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (control == nullptr) {
        pDX->m_bFailed = TRUE;
    } else if (pDX->m_bSaveAndValidate) {
        control->GetWindowText(value);
    } else {
        control->SetWindowText(value);
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bFailed) return;
    if (pDX->m_bSaveAndValidate) {
        // The member already holds the text here, so an overlong value stays in it.
        if (value.size() > static_cast<size_t>(nChars)) pDX->m_bFailed = TRUE;
        return;
    }
    auto* edit = dynamic_cast<CEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl));
    if (edit != nullptr) edit->SetLimitText(static_cast<UINT>(nChars));
}
