#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <chrono>
#include <functional>

// The readiness of one descriptor as the event loop reports it, through a
// read and a write notifier. Each is made when it is first enabled (an
// enabled notifier costs system calls, and most sockets never need one of
// the two) and disables itself as it fires: the owner enables it again when
// it wants to hear more. The handler call is the last thing it does, so the
// handler may destroy the owner and with it this object.
class Readiness : public QObject {
  public:
    Readiness(int descriptor, std::function<void()> readable, std::function<void()> writable);
    ~Readiness() override;
    Readiness(const Readiness&) = delete;
    Readiness& operator=(const Readiness&) = delete;

    void EnableRead(bool enable);
    void EnableWrite(bool enable);
    // Runs fn from the event loop after the delay, unless this object is
    // gone by then.
    void Later(std::chrono::milliseconds delay, std::function<void()> fn);

  private:
    void Enable(QPointer<QSocketNotifier>& notifier, bool enable, QSocketNotifier::Type type);

    int m_descriptor;
    std::function<void()> m_readable;
    std::function<void()> m_writable;
    QPointer<QSocketNotifier> m_read;
    QPointer<QSocketNotifier> m_write;
};
