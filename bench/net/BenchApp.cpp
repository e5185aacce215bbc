#include "bench/net/BenchApp.h"

#include "tests/support/Instances.h"
#include "ui/ProgramIconEngine.h"

BenchApp::BenchApp(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    SendSoundsTo([](const QString&) {});
    SendWarningsTo([](const QString&) {});
}

BenchApp::~BenchApp() {
    SendSoundsTo(nullptr);
    SendWarningsTo(nullptr);
}
