#include <gtest/gtest.h>

#include <QApplication>

#include "app/SessionBus.h"
#include "ui/ProgramIconEngine.h"

namespace {

QtMessageHandler g_toolkitHandler = nullptr;

// The offscreen platform that the tests run on cannot raise windows or take
// size hints and says so every time; stacking and sizes are tested on a real
// display.
void DropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()") ||
        text == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    g_toolkitHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    g_toolkitHandler = qInstallMessageHandler(DropRaiseWarnings);
    // As the program does: without a bus, none is started for the tests.
    AvoidSessionBusAutolaunch();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Named as the program is, after its executable.
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    return RUN_ALL_TESTS();
}
