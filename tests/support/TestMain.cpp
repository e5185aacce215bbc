#include <gtest/gtest.h>

#include <QApplication>

#include "ui/ContactWindow.h"

namespace {

QtMessageHandler g_toolkitHandler = nullptr;

// The offscreen platform that the tests run on cannot raise windows and says
// so every time the program raises one; stacking is tested on a real display.
void DropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()")) return;
    g_toolkitHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    g_toolkitHandler = qInstallMessageHandler(DropRaiseWarnings);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes take their caption from the name, as the program's do.
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    return RUN_ALL_TESTS();
}
