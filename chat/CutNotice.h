#pragma once

#include <QLabel>

class QLineEdit;
class Utf8LimitValidator;

// The line beside a message box that says that what came in did not all
// fit: shown when the box's limit cuts a paste or refuses a keystroke, and
// gone once the box has room for a character again.
class CutNotice : public QLabel {
    Q_OBJECT

  public:
    CutNotice(const QLineEdit& box, const Utf8LimitValidator& limit, QWidget* parent);

  private:
    void HideWhenThereIsRoom(const QString& text);

    int m_limitBytes;
};
