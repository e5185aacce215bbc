#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

#include "net/MessageFramer.h"

class ConnectAttempt;
class QTcpSocket;
class ReadingRound;

// One TCP connection to one peer, outgoing (started by the scan) or incoming
// (taken by the listener). A message on the wire is its text bytes and one
// NUL; nothing else travels. The connection reports what arrives and that
// it ended, and how far the peer's computer has acknowledged what was sent;
// its owner decides what happens, and ends it with deleteLater. On its own
// it reads what arrives at once; in a ReadingRound it reads when the round
// comes to it. A peer that stops answering ends the connection within
// TcpState::kGiveUpAfter. After Closed, ConnectFailed or Close nothing more
// is reported.
class Connection : public QObject {
    Q_OBJECT

  public:
    // What may wait on a connection whose peer does not read: a thousand
    // messages of the largest size.
    static constexpr qint64 kMaxUnsentBytes = qint64{4} << 20;
    // One read takes at most this many bytes, and so completes at most this
    // many messages, each taking at least its NUL. The toolkit reads no
    // more than its read buffer holds, so that buffer is the bound.
    static constexpr qint64 kReadBytes = 512;
    // How often sent bytes that wait for their acknowledgement are looked at.
    static constexpr std::chrono::milliseconds kAcknowledgementCheck{50};

    // An outgoing connection, idle until ConnectTo.
    explicit Connection(QObject* parent = nullptr);
    // An incoming connection over a socket that the listener accepted; it
    // becomes the socket's parent.
    explicit Connection(QTcpSocket* accepted, QObject* parent = nullptr);
    ~Connection() override;

    // Binds to bindAddress (empty: any) and starts the connect, whose outcome
    // arrives later as Established or ConnectFailed. A host that is not a
    // dotted address is looked up without blocking. False, and nothing is
    // started, when no socket can be had: a bad bind address, a connection
    // already in use, or no descriptor left outside the reserve.
    bool ConnectTo(const QString& host, quint16 port, const QString& bindAddress);
    // Sends one message: the text and its NUL. What the socket does not take
    // now waits and goes out, in order, when it can. Gives where the message
    // ends in the stream of everything sent, as Acknowledged counts it; none,
    // and nothing of the message is sent, when it would not fit beside what
    // already waits: what waits is neither cut nor reordered.
    std::optional<qint64> SendText(const QByteArray& text);
    // What one read in a round took and handed on, and whether bytes still
    // wait.
    struct Read {
        qint64 bytes = 0;
        int messages = 0;
        bool more = false;
    };

    // From now on the connection is read in the round's turns. Its close
    // is reported once the round has read every byte before it.
    void ReadIn(ReadingRound& round);
    // Reads at most mostBytes of what waits, stopping after mostMessages
    // messages, and reports them; reports the close when it has read the
    // last byte before it.
    Read ReadWaiting(qint64 mostBytes, int mostMessages);
    // Ends the connection at once; nothing is reported afterwards, not even
    // what was already due.
    void Close();

    // The dotted address of the remote end; empty when it cannot be read.
    // Kept once read, so a connection that was reset still shows its peer.
    const QString& PeerAddress() const { return m_peerAddress; }
    // Whether the peer has closed or reset its end, even while bytes it sent
    // before are still waiting to be read.
    bool IsClosedByPeer() const;
    // Whether the connection ended without the peer closing it: the peer
    // stopped answering, or the network failed. Meaningful from Closed on.
    bool WasLost() const { return m_lost; }
    const QTcpSocket& Socket() const { return *m_socket; }

  signals:
    // The outgoing connect succeeded.
    void Established(Connection* connection);
    // The outgoing connect failed. Not started: the target could not be
    // used at all (no such host, an address that cannot be reached from
    // here), rather than that nobody answered there.
    void ConnectFailed(Connection* connection, bool started);
    // Messages completed by one read, in order.
    void MessagesArrived(Connection* connection, const QList<QByteArray>& messages);
    // The peer's computer has acknowledged every byte sent up to `end` (an
    // end that SendText gave). Checked while sent bytes wait for it.
    void Acknowledged(Connection* connection, qint64 end);
    // The connection ended: the peer closed or reset it, or it was lost;
    // every message before it has been reported.
    void Closed(Connection* connection);

  private:
    void Watch();
    void OnConnected();
    void OnConnectFailed(bool started);
    void OnReadyRead();
    void OnDisconnected();
    void End(bool lost);
    void Report(const QList<QByteArray>& messages);
    void CheckAcknowledged();

    QTcpSocket* m_socket;
    MessageFramer m_framer;
    QString m_peerAddress;
    QPointer<ConnectAttempt> m_attempt;
    QTimer m_acknowledgements;
    ReadingRound* m_round = nullptr;
    // Bytes handed to the socket so far, and of them acknowledged so far.
    qint64 m_sent = 0;
    qint64 m_acknowledged = 0;
    bool m_counted = false;
    bool m_ended = false;
    bool m_closing = false;
    bool m_lost = false;
};
