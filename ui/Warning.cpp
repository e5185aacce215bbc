#include "ui/Warning.h"

#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include "chat/WindowPlacement.h"

namespace {

std::function<void(const QString&)>& WarningHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

// The box may be destroyed with its owner while it waits.
void ShowWarning(QWidget* owner, const QString& text) {
    if (WarningHook()) {
        WarningHook()(text);
        return;
    }
    // Captioned as the program's windows are, not with the executable's name.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kestrova"),
                                                text, QMessageBox::Ok, owner);
    if (owner != nullptr) box->setWindowModality(Qt::WindowModal);
    (new WindowPlacement(*box))->Place(owner);
    box->exec();
    delete box;
}

bool ConfirmEndingWithUnread(QWidget* owner, int conversations) {
    const QString where = conversations == 1
                              ? QStringLiteral("one conversation")
                              : QStringLiteral("%1 conversations").arg(conversations);
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Kestrova"),
        QStringLiteral("Messages wait unread in %1. Quitting Kestrova closes every conversation.")
            .arg(where),
        QMessageBox::NoButton, owner);
    QAbstractButton* quit = box->addButton(QStringLiteral("&Quit"), QMessageBox::AcceptRole);
    box->setDefaultButton(box->addButton(QStringLiteral("&Keep running"), QMessageBox::RejectRole));
    if (owner != nullptr && owner->isVisible()) box->setWindowModality(Qt::WindowModal);
    (new WindowPlacement(*box))->Place(owner);
    box->exec();
    const bool ending = box != nullptr && box->clickedButton() == quit;
    delete box;
    return ending;
}

void SetWarningHookForTesting(std::function<void(const QString&)> hook) {
    WarningHook() = std::move(hook);
}
