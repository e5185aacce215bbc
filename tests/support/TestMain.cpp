#include <gtest/gtest.h>

#include <QApplication>

#include "platform/WinApp.h"

namespace {

// Tests run without the program's own application object; this one gives
// message boxes their caption and makes AfxGetApp() valid.
class TestApp : public CWinApp {};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestApp app;
    app.SetAppName("kestrova");
    return RUN_ALL_TESTS();
}
