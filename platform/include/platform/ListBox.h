#pragma once

#include "platform/Wnd.h"

inline constexpr int LB_ERR = -1;

// A single-selection list box of text lines, unsorted.
class CListBox : public CWnd {
  public:
    void ResetContent();                            // LB_RESETCONTENT
    int AddString(const CString& text);             // LB_ADDSTRING: index of the new line
    int DeleteString(int nIndex);                   // LB_DELETESTRING: lines left, or LB_ERR
    int GetCurSel() const;                          // LB_GETCURSEL: LB_ERR when nothing is selected
    int SetCurSel(int nSelect);                     // LB_SETCURSEL: -1 clears the selection
    int GetCount() const;                           // LB_GETCOUNT
    void GetText(int nIndex, CString& text) const;  // LB_GETTEXT
};
