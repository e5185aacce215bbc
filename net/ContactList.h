#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "net/Connection.h"
#include "net/ReadingRound.h"

class Listener;
class Redial;

// The live connections, oldest first, each once; a peer address may have a
// few. The list owns its connections, listed ones and outgoing ones whose
// connect is under way, the listening endpoint that brings the incoming
// ones, and the redial that brings lost peers back; it reports every change
// and decides nothing about what the user sees.
class ContactList : public QObject {
    Q_OBJECT

  public:
    // As many open connections as one real peer holds at once: one from
    // each side's scan when both found each other, and its next connection
    // while the close of an old one is still on its way. Anything more from
    // one address is not a peer being found, and the oldest of them goes
    // for the newest: a peer that restarted, however often, is listed again
    // at once, while its old connections have not yet been found dead.
    // Connections that the peer has closed, whose last messages are still
    // being read, do not count: a peer that left and came back is not
    // turned away while its last messages are read.
    static constexpr int kMaxConnectionsPerAddress = 3;
    // Those have a bound of their own: as many as a peer that restarted
    // while it had all its open ones leaves behind. Past it the oldest of
    // them goes with what it had not yet been read, so one address never
    // holds more than twice kMaxConnectionsPerAddress descriptors, however
    // fast it opens connections and half-closes them with bytes unread.
    static constexpr int kMaxClosingPerAddress = kMaxConnectionsPerAddress;

    // Why listening failed: too few descriptors left for the listening
    // socket beside the reserve, the port held by another listener, any
    // other failure to bind, or one to listen.
    enum class ListenFailure { TooFewDescriptors, PortTaken, NotBound, NotListening };

    explicit ContactList(QObject* parent = nullptr);
    ~ContactList() override;

    // Listens on port at address (empty: every local IPv4 address), so that
    // every connection accepted there is listed, and dials lost peers at the
    // same port from the same address; what failed, when it failed.
    std::optional<ListenFailure> Listen(const QString& address, quint16 port);
    quint16 ListeningPort() const;
    // A new outgoing connection, kept by the list: it is listed when its
    // connect succeeds and destroyed when it fails. The target, the address
    // it is to connect to, is what HasConnectionTo knows it by meanwhile.
    Connection& AddConnecting(const QString& target = {});
    // Lists a connection that has just been established, to be read in the
    // list's round; at an address that holds as many open connections as a
    // peer can have, its oldest open one goes first, and so does its oldest
    // closed one at one that holds as many closed ones as it may.
    void AddClient(std::unique_ptr<Connection> connection);
    // Takes a connection out, closes it and destroys it once the event loop
    // is back, listed or not; Removed still sees it.
    void RemoveClient(Connection* connection);

    // The connection of a row; null for -1 or past the end.
    Connection* ConnectionAt(int row) const;
    // The newest listed connection of an address that the peer has not
    // closed, else its newest; null when it has none.
    Connection* NewestListedAt(const QString& peerAddress) const;
    size_t Count() const { return m_listed.size(); }
    const Redial& Redialling() const { return *m_redial; }
    // Whether the address has a listed connection that its peer has not
    // closed, or a connect to it is under way.
    bool HasConnectionTo(const QString& peerAddress) const;
    // Removes the listed connections whose own end is at the address, which
    // this machine no longer has: nothing reaches them any more.
    void RemoveConnectionsFrom(const QString& ownAddress);

  signals:
    // A connection was listed as the last row.
    void Added(Connection* connection);
    // A connection was taken out; it is destroyed once the event loop is
    // back.
    void Removed(Connection* connection);
    // An outgoing connect could not be started: its target is not an
    // address or a known host name, or cannot be reached from here.
    void ConnectNotStarted();

  private:
    void ListEstablished(Connection* connection);
    void EndConnect(Connection* connection, bool started);
    std::unique_ptr<Connection> TakeConnecting(Connection& connection);
    void MakeRoomAt(const QString& peerAddress);

    ReadingRound m_reading;
    std::vector<std::unique_ptr<Connection>> m_listed;
    std::vector<std::unique_ptr<Connection>> m_connecting;
    QHash<QString, std::vector<Connection*>> m_listedByAddress;
    QHash<const Connection*, QString> m_targets;
    std::unique_ptr<Listener> m_listener;
    Redial* m_redial;
};
