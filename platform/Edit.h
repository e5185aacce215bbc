#pragma once

#include "platform/Wnd.h"

// A single-line edit control. Its limit counts bytes of the system code
// page (UTF-8), so a full box never exceeds what the program may send.
class CEdit : public CWnd {
  public:
    // The limit of a box that was never given one.
    static constexpr UINT kDefaultLimit = 32767;

    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
};
