#include "ui/Warning.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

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
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    if (owner != nullptr) box->setWindowModality(Qt::WindowModal);
    box->exec();
    delete box;
}

void SetWarningHookForTesting(std::function<void(const QString&)> hook) {
    WarningHook() = std::move(hook);
}
