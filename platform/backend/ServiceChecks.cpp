#include <QApplication>

#include "platform/Afx.h"

// Widgets need the application object of the toolkit.
BOOL AfxInitCommonControls() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The rich-text views are widgets like any other: they need nothing more.
BOOL AfxInitRichEdit() {
    return AfxInitCommonControls();
}
