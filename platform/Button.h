#pragma once

#include "platform/Wnd.h"

// A push button or a group box. A click reaches the dialog as OnCommand(id, BN_CLICKED).
class CButton : public CWnd {
  public:
    // Clicks the button as the user would: nothing happens while it is disabled.
    void Click();
};
