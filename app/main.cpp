#include <QApplication>
#include <QThreadPool>
#include <optional>

#include "app/Kestrova.h"
#include "app/PlatformChoice.h"
#include "app/RuntimeDirectoryLoan.h"
#include "app/SessionBus.h"
#include "ui/ProgramIconEngine.h"

int main(int argc, char** argv) {
    if (AnswerInformationRequest(argc, argv)) return 0;
    if (!DescriptorLimitLetsKestrovaRun()) return 3;
    AvoidSessionBusAutolaunch();
    std::optional<RuntimeDirectoryLoan> runtimeDirectory(std::in_place);
    PreferXWayland(argc, argv);
    QApplication application(argc, argv);
    runtimeDirectory.reset();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
    // Ties the windows to the menu entry: on Wayland it is their app id.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestrova.Kestrova"));
    // The toolkit draws with pooled threads. Each start of one needs a
    // descriptor for its event loop's wake-up, and one that finds none ends
    // the process; so once started they stay, instead of ending after 30
    // idle seconds and starting again at the next message.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    return RunKestrova();
}
