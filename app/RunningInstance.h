#pragma once

#include <QObject>
#include <QVariantMap>

// The running instance of a user on one network: it owns a name on the
// session bus, and answers the desktop's org.freedesktop.Application
// Activate there by asking for its windows to come forward. A second start of
// the same user, whose port the running instance holds, asks it through the
// bus instead of failing, and ends.
class RunningInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

  public:
    explicit RunningInstance(QObject* parent = nullptr);

    // Takes the name where it can: not without a session bus, nor while
    // another instance holds it.
    void Register();
    // Asks the instance that holds the name to come forward; true once it
    // has answered.
    static bool AskToComeForward();

  public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

  signals:
    void ComeForwardAsked();
};
