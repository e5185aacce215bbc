#include <gtest/gtest.h>

#include <QApplication>

#include "platform/WinApp.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Tests run without the program's own application object; this one gives
    // message boxes their caption and makes AfxGetApp() valid.
    CWinApp app;
    app.SetAppName("kestrova");
    return RUN_ALL_TESTS();
}
