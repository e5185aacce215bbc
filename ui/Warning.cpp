#include "ui/Warning.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "chat/WindowPlacement.h"

namespace {

QString EndingQuestion(int conversations) {
    const QString where = conversations == 1
                              ? QStringLiteral("one conversation")
                              : QStringLiteral("%1 conversations").arg(conversations);
    return QStringLiteral(
               "Messages wait unread in %1. "
               "Quitting Kestrova closes every conversation. Quit anyway?")
        .arg(where);
}

}  // namespace

// The box may be destroyed with its owner while it waits.
void ShowWarning(QWidget* owner, const QString& text) {
    // Captioned as the program's windows are, not with the executable's name.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kestrova"),
                                                text, QMessageBox::Ok, owner);
    if (owner != nullptr) box->setWindowModality(Qt::WindowModal);
    (new WindowPlacement(*box))->Place(owner);
    box->exec();
    delete box;
}

// The question is asked once at a time: the tray's menu, which the box does
// not block, may ask again while it waits, and then the box comes forward.
bool ConfirmEndingWithUnread(QWidget* owner, int conversations) {
    static QPointer<QMessageBox> asking;
    if (asking != nullptr) {
        asking->raise();
        asking->activateWindow();
        return false;
    }
    const QString text = EndingQuestion(conversations);
    asking = new QMessageBox(QMessageBox::Question, QStringLiteral("Kestrova"), text,
                             QMessageBox::NoButton, owner);
    asking->setAccessibleDescription(text);
    QAbstractButton* quit = asking->addButton(QStringLiteral("&Quit"), QMessageBox::AcceptRole);
    QPushButton* keep = asking->addButton(QStringLiteral("&Keep running"), QMessageBox::RejectRole);
    asking->setDefaultButton(keep);
    asking->setEscapeButton(keep);
    if (owner != nullptr && owner->isVisible()) asking->setWindowModality(Qt::WindowModal);
    (new WindowPlacement(*asking))->Place(owner);
    asking->exec();
    const bool ending = asking != nullptr && asking->clickedButton() == quit;
    delete asking;
    return ending;
}
