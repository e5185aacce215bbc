#pragma once

#include <QObject>
#include <QString>

class QHostInfo;
class QSocketNotifier;

// One outgoing connect on a socket of its own, whose outcome is the first
// one the system gives, reported once from the event loop. The toolkit's
// own connect tries a refused connect again when it notices the refusal
// late, and would then reach a peer that was not listening when it was
// asked; the connected socket is handed on to the toolkit instead. A host
// that is not a dotted address is looked up without blocking.
class ConnectAttempt : public QObject {
    Q_OBJECT

  public:
    // Takes over descriptor, a bound IPv4 stream socket, and closes it when
    // it goes, unless it was taken.
    ConnectAttempt(int descriptor, const QString& host, quint16 port, QObject* parent);
    ~ConnectAttempt() override;

    // The connected descriptor, from then on the caller's.
    int TakeDescriptor();

  signals:
    void Connected();
    // Not started: the target could not be used at all (no such host, an
    // address that cannot be reached from here), rather than that nobody
    // answered there.
    void Failed(bool started);

  private:
    void OnLookedUp(const QHostInfo& info);
    void ConnectTo(quint32 address);
    void OnWritable();

    int m_descriptor;
    quint16 m_port;
    QSocketNotifier* m_notifier = nullptr;
};
