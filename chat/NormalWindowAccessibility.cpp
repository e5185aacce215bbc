#include "chat/NormalWindowAccessibility.h"

#include <QAccessibleWidget>
#include <QDialog>

namespace {

// The toolkit asks the factories for every class of an object, the most
// derived first, so a class of its own (a message box) has been answered
// before this one is asked about the dialog class.
QAccessibleInterface* NormalWindowInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QDialog")) return nullptr;
    auto* dialog = qobject_cast<QDialog*>(object);
    if (dialog == nullptr || dialog->windowType() != Qt::Window) return nullptr;
    return new QAccessibleWidget(dialog, QAccessible::Window);
}

}  // namespace

void ShowDialogWindowsAsFrames() {
    QAccessible::installFactory(NormalWindowInterface);
}
