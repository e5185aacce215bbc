/*
 * Owns the peer connections and moves each through its states: NewConnection wires its events to
 * the list, AddConnecting holds it while the connect runs, ConnectEnded lists or destroys it, and
 * RemoveClient ends it. An accepted connection goes straight to AddClient. Listed connections are
 * also indexed by peer address through plain pointers, so m_listed and m_listedByAddress must
 * change together.
 */
#include "net/ContactList.h"

#include <algorithm>

#include "net/CallThroughCopy.h"

namespace {

template <typename Owned>
auto Find(Owned& owned, const Connection& connection) {
    return std::find_if(owned.begin(), owned.end(),
                        [&](const auto& held) { return held.get() == &connection; });
}

}  // namespace

ContactList::ContactList(Events events) : m_events(std::move(events)) {}

ContactList::~ContactList() = default;

std::unique_ptr<Connection> ContactList::NewConnection() {
    // The handlers capture this list, so it must outlive every connection made here, even one not
    // yet handed back to it.
    return std::make_unique<Connection>(Connection::Events{
        .connected = [this](Connection& c, std::error_code error) { ConnectEnded(c, error); },
        .messages =
            [this](Connection& c, const std::vector<std::string>& m) {
                CallThroughCopy(m_events.messages, c, m);
            },
        .closed = [this](Connection& c) { RemoveClient(c); },
    });
}

void ContactList::AddConnecting(std::unique_ptr<Connection> connection) {
    m_connecting.push_back(std::move(connection));
}

void ContactList::ConnectEnded(Connection& connection, std::error_code error) {
    // Taking it out first moves ownership here: after an error the connection is destroyed on
    // return and the caller's reference dangles.
    std::unique_ptr<Connection> ended = TakeConnecting(connection);
    if (!error && ended) AddClient(std::move(ended));
}

std::unique_ptr<Connection> ContactList::TakeConnecting(Connection& connection) {
    const auto connecting = Find(m_connecting, connection);
    if (connecting == m_connecting.end()) return nullptr;
    std::unique_ptr<Connection> taken = std::move(*connecting);
    m_connecting.erase(connecting);
    return taken;
}

// Adding or removing a contact touches its own row only, so it costs the
// same with thousands of contacts as with a few.
void ContactList::AddClient(std::unique_ptr<Connection> connection) {
    Connection& added = *connection;
    m_listed.push_back(std::move(connection));
    m_listedByAddress[added.PeerAddress()].push_back(&added);
    CallThroughCopy(m_events.added, added);
}

void ContactList::RemoveClient(Connection& connection) {
    const auto listed = Find(m_listed, connection);
    if (listed == m_listed.end()) {
        // Discarding the returned pointer destroys the connection; no removed event follows, since
        // it holds no row.
        TakeConnecting(connection);
        return;
    }
    const std::unique_ptr<Connection> removed = std::move(*listed);
    // Worked out before the erase invalidates the iterator. Removing the second of three reports
    // row 1, and the former row 2 is already row 1 when the handler runs.
    const int row = static_cast<int>(listed - m_listed.begin());
    m_listed.erase(listed);
    std::vector<Connection*>& same = m_listedByAddress[removed->PeerAddress()];
    same.erase(std::find(same.begin(), same.end(), removed.get()));
    if (same.empty()) m_listedByAddress.erase(removed->PeerAddress());
    CallThroughCopy(m_events.removed, row, *removed);
}

Connection* ContactList::ConnectionAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_listed.size()) return nullptr;
    return m_listed[static_cast<size_t>(row)].get();
}

Connection* ContactList::FirstListedAt(const std::string& peerAddress) const {
    const auto listed = m_listedByAddress.find(peerAddress);
    // front() needs an element: RemoveClient drops an address together with its last connection.
    return listed == m_listedByAddress.end() ? nullptr : listed->second.front();
}

bool ContactList::IsAddressFull(const std::string& peerAddress) const {
    const auto listed = m_listedByAddress.find(peerAddress);
    if (listed == m_listedByAddress.end()) return false;
    const auto open = std::count_if(listed->second.begin(), listed->second.end(),
                                    [](const Connection* c) { return !c->IsClosedByPeer(); });
    // With three listed and one of them closed by the peer, open is 2 and another still fits.
    return open >= kMaxConnectionsPerAddress;
}
