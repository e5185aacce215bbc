/*
 * Reads and writes a widget's text through whichever property suits its kind. Both functions test
 * the kinds in the same order, so text is read back from the property it was set on.
 */
#include "platform/backend/WidgetText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextEdit>

QString WidgetText(const QWidget* widget) {
    // Tested first, so a group box shown as a top-level window gives its window title, not its
    // caption.
    if (widget->isWindow()) return widget->windowTitle();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    if (auto* view = qobject_cast<const QTextEdit*>(widget)) return view->toPlainText();
    return widget->windowTitle();
}

void SetWidgetText(QWidget* widget, const QString& text) {
    if (widget->isWindow()) {
        widget->setWindowTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* view = qobject_cast<QTextEdit*>(widget)) {
        // Replaces the whole content and resets the undo history.
        view->setPlainText(text);
    } else {
        widget->setWindowTitle(text);
    }
}
