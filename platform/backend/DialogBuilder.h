#pragma once

#include "platform/DialogTemplate.h"

class CDialog;
class QWidget;

// Builds the dialog's window from its template, hidden, with every control
// created, placed and bound to the dialog. owner may be null.
void BuildDialogWindow(CDialog& dialog, const DialogTemplate& dialogTemplate, QWidget* owner);
