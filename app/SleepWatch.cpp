#include "app/SleepWatch.h"

#include <QDBusConnection>

SleepWatch::SleepWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                this, SLOT(OnPrepareForSleep(bool)));
}

void SleepWatch::OnPrepareForSleep(bool start) {
    if (!start) emit Resumed();
}
