/*
 * Walks the host numbers of a range and starts one connect for each, handing those under way to
 * the contact list. Nothing here waits for an outcome; a failed socket ends the walk, a failed
 * connect only skips its host.
 */
#include "net/DiscoveryScan.h"

#include <algorithm>

#include "net/ContactList.h"

DiscoveryScan::DiscoveryScan(ContactList& contacts, std::function<void(Failure)> failed)
    : m_contacts(contacts), m_failed(std::move(failed)) {}

void DiscoveryScan::Run(const Range& range, const std::string& bindAddress,
                        std::optional<int> ownHostNumber) {
    const int first = std::max(range.firstHost, kLowestHostNumber);
    const int last = std::min(range.lastHost, kHighestHostNumber);
    for (int hostNumber = first; hostNumber <= last; ++hostNumber) {
        // An empty ownHostNumber equals no int, so then no host is left out.
        if (hostNumber == ownHostNumber) continue;
        if (!StartConnect(range, bindAddress, hostNumber)) return;
    }
}

bool DiscoveryScan::StartConnect(const Range& range, const std::string& bindAddress,
                                 int hostNumber) {
    std::unique_ptr<Connection> connection = m_contacts.NewConnection();
    if (connection->Open(bindAddress)) {
        m_failed(Failure::NoSocket);
        return false;
    }
    const std::string target = range.subnet + std::to_string(hostNumber);
    // Only the low 16 bits of the port count: 65537 becomes 1.
    if (connection->Connect(target, static_cast<std::uint16_t>(range.port & 0xFFFF))) {
        m_failed(Failure::ConnectNotStarted);
        return true;
    }
    m_contacts.AddConnecting(std::move(connection));
    return true;
}
