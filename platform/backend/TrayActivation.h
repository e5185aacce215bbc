#pragma once

#include <QSystemTrayIcon>

#include "platform/Afx.h"

// The mouse message that an activation of the tray icon stands for, or 0 for
// none. StatusNotifierItem hosts report no double-click: their one "activate"
// request (Trigger) is the double-click there. On other trays Trigger is a
// single click.
UINT MouseMessageFor(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost);

// Whether tray icons live on a StatusNotifierItem host: a StatusNotifierWatcher
// is registered on the session bus. Asked once per process.
bool IsStatusNotifierHostPresent();
