#include <QApplication>
#include <QTextDocument>

#include "platform/Afx.h"

// Widgets need the application object of the toolkit.
BOOL AfxInitCommonControls() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The rich-text views lay their documents out with the toolkit's fonts.
BOOL AfxInitRichEdit() {
    if (!AfxInitCommonControls()) return FALSE;
    QTextDocument document;
    return document.documentLayout() != nullptr;
}
