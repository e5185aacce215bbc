#include "net/ContactList.h"

#include "net/Listener.h"
#include "net/Redial.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>
#include <iterator>

namespace {

template <typename Owned>
auto Find(Owned& owned, const Connection& connection) {
    return std::find_if(owned.begin(), owned.end(),
                        [&](const auto& held) { return held.get() == &connection; });
}

}  // namespace

ContactList::ContactList(QObject* parent)
    : QObject(parent), m_listener(std::make_unique<Listener>(*this)), m_redial(new Redial(*this)) {}

ContactList::~ContactList() = default;

std::optional<ContactList::ListenFailure> ContactList::Listen(const QString& address,
                                                              quint16 port) {
    m_redial->SetTarget(port, address);
    return m_listener->Listen(address, port);
}

quint16 ContactList::ListeningPort() const {
    return m_listener->serverPort();
}

Connection& ContactList::AddConnecting(const QString& target) {
    m_connecting.push_back(std::make_unique<Connection>());
    Connection& connection = *m_connecting.back();
    if (!target.isEmpty()) m_targets.insert(&connection, target);
    connect(&connection, &Connection::Established, this, &ContactList::ListEstablished);
    connect(&connection, &Connection::ConnectFailed, this, &ContactList::EndConnect);
    return connection;
}

void ContactList::ListEstablished(Connection* connection) {
    AddClient(TakeConnecting(*connection));
}

void ContactList::EndConnect(Connection* connection, bool started) {
    RemoveClient(connection);
    if (!started) emit ConnectNotStarted();
}

std::unique_ptr<Connection> ContactList::TakeConnecting(Connection& connection) {
    const auto connecting = Find(m_connecting, connection);
    if (connecting == m_connecting.end()) return nullptr;
    std::unique_ptr<Connection> taken = std::move(*connecting);
    m_connecting.erase(connecting);
    m_targets.remove(&connection);
    return taken;
}

// Adding or removing a contact touches its own row only, so it costs the
// same with thousands of contacts as with a few.
void ContactList::AddClient(std::unique_ptr<Connection> connection) {
    Connection& added = *connection;
    MakeRoomAt(added.PeerAddress());
    connect(&added, &Connection::Closed, this, &ContactList::RemoveClient);
    added.ReadIn(m_reading);
    m_listed.push_back(std::move(connection));
    m_listedByAddress[added.PeerAddress()].push_back(&added);
    m_redial->PeerFound(added.PeerAddress());
    emit Added(&added);
}

void ContactList::MakeRoomAt(const QString& peerAddress) {
    const auto listed = m_listedByAddress.find(peerAddress);
    if (listed == m_listedByAddress.end()) return;
    std::vector<Connection*> closing;
    std::vector<Connection*> open;
    std::partition_copy(listed->begin(), listed->end(), std::back_inserter(closing),
                        std::back_inserter(open),
                        [](const Connection* c) { return c->IsClosedByPeer(); });
    if (static_cast<int>(open.size()) >= kMaxConnectionsPerAddress) RemoveClient(open.front());
    if (static_cast<int>(closing.size()) >= kMaxClosingPerAddress) RemoveClient(closing.front());
}

// A connection may be taken out from inside one of its own signals, so it
// goes once the event loop is back.
void ContactList::RemoveClient(Connection* connection) {
    const auto listed = Find(m_listed, *connection);
    if (listed == m_listed.end()) {
        if (std::unique_ptr<Connection> taken = TakeConnecting(*connection)) {
            taken->Close();
            taken.release()->deleteLater();
        }
        return;
    }
    Connection& removed = *listed->release();
    m_listed.erase(listed);
    std::vector<Connection*>& same = m_listedByAddress[removed.PeerAddress()];
    same.erase(std::find(same.begin(), same.end(), &removed));
    if (same.empty()) {
        m_listedByAddress.remove(removed.PeerAddress());
        if (removed.WasLost()) m_redial->PeerLost(removed.PeerAddress());
    }
    removed.Close();
    removed.deleteLater();
    emit Removed(&removed);
}

Connection* ContactList::ConnectionAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_listed.size()) return nullptr;
    return m_listed[static_cast<size_t>(row)].get();
}

Connection* ContactList::NewestListedAt(const QString& peerAddress) const {
    const auto listed = m_listedByAddress.find(peerAddress);
    if (listed == m_listedByAddress.end()) return nullptr;
    const auto open = std::find_if(listed->rbegin(), listed->rend(),
                                   [](const Connection* c) { return !c->IsClosedByPeer(); });
    return open != listed->rend() ? *open : listed->back();
}

bool ContactList::HasConnectionTo(const QString& peerAddress) const {
    const auto listed = m_listedByAddress.find(peerAddress);
    const bool open = listed != m_listedByAddress.end() &&
                      std::any_of(listed->begin(), listed->end(), [](const Connection* connection) {
                          return !connection->IsClosedByPeer();
                      });
    return open || std::find(m_targets.cbegin(), m_targets.cend(), peerAddress) != m_targets.cend();
}

void ContactList::RemoveConnectionsFrom(const QString& ownAddress) {
    std::vector<Connection*> gone;
    for (const auto& connection : m_listed) {
        if (connection->Socket().localAddress().toString() == ownAddress) {
            gone.push_back(connection.get());
        }
    }
    for (Connection* connection : gone) RemoveClient(connection);
}
