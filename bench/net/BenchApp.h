#pragma once

#include <QApplication>
#include <memory>

#include "platform/WinApp.h"

// What every network benchmark runs in: the toolkit on the offscreen
// platform, the application object that windows and message boxes expect,
// and a sound player and message box that do nothing, so that only the
// program's own work is measured.
class BenchApp {
  public:
    BenchApp(int& argc, char** argv);
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

  private:
    std::unique_ptr<QApplication> m_application;
    CWinApp m_app;
};
