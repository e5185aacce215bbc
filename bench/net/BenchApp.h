#pragma once

#include <QApplication>
#include <memory>

// What every network benchmark runs in: the toolkit on the offscreen
// platform, named and with the icon as the program sets them, and sounds and
// warning boxes that do nothing, so that only the program's own work is
// measured.
class BenchApp {
  public:
    BenchApp(int& argc, char** argv);
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

  private:
    std::unique_ptr<QApplication> m_application;
};
