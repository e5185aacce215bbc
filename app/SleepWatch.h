#pragma once

#include <QObject>

// Follows the machine's sleep through logind on the system bus, whose
// PrepareForSleep(false) says that the machine has woken. Without a system
// bus, or without logind on it, nothing is reported.
class SleepWatch : public QObject {
    Q_OBJECT

  public:
    explicit SleepWatch(QObject* parent = nullptr);

  signals:
    void Resumed();

  private slots:
    void OnPrepareForSleep(bool start);
};
