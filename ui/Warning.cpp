#include "ui/Warning.h"

#include <QMessageBox>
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

void SetWarningHookForTesting(std::function<void(const QString&)> hook) {
    WarningHook() = std::move(hook);
}
