/*
 * Owns the QApplication and sets the process-wide hooks, so one must be made before any widget.
 */
#include "bench/net/BenchApp.h"

#include "ui/ContactWindow.h"
#include "ui/Sounds.h"
#include "ui/Warning.h"

BenchApp::BenchApp(int& argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    Sounds::SetRequestHookForTesting([](const QString&) {});
    SetWarningHookForTesting([](const QString&) {});
}

BenchApp::~BenchApp() {
    Sounds::SetRequestHookForTesting(nullptr);
    SetWarningHookForTesting(nullptr);
}
