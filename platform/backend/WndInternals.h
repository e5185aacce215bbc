#pragma once

#include <map>
#include <memory>

#include "platform/RichEditCtrl.h"

// What the backend does to window objects behind the face: it binds widgets
// to them and their controls, follows their timers and builds views.
class WndInternals {
  public:
    static void Attach(CWnd& wnd, QWidget* widget, int nID = 0) { wnd.Attach(widget, nID); }
    static void AddControl(CWnd& wnd, std::unique_ptr<CWnd> control) {
        wnd.AddControl(std::move(control));
    }
    static void OnWidgetDestroyed(CWnd& wnd) { wnd.OnWidgetDestroyed(); }
    static std::map<UINT_PTR, int>& Timers(CWnd& wnd) { return wnd.Timers(); }
    static void CreateView(CRichEditCtrl& view, QWidget* parent, int nID) {
        view.CreateView(parent, nID);
    }
};
