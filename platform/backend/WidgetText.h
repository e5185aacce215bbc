#pragma once

#include <QString>

class QWidget;

// A window's text: the title of a top-level window, the text or caption of a
// control.
QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);
