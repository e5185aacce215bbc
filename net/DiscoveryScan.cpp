#include "net/DiscoveryScan.h"

#include <algorithm>

#include "net/ContactList.h"

DiscoveryScan::DiscoveryScan(ContactList& contacts) : m_contacts(contacts) {}

bool DiscoveryScan::Run(const Range& range, const QString& bindAddress,
                        std::optional<int> ownHostNumber) {
    const int first = std::max(range.firstHost, kLowestHostNumber);
    const int last = std::min(range.lastHost, kHighestHostNumber);
    for (int hostNumber = first; hostNumber <= last; ++hostNumber) {
        if (hostNumber == ownHostNumber) continue;
        if (!StartConnect(range, bindAddress, hostNumber)) return false;
    }
    return true;
}

bool DiscoveryScan::StartConnect(const Range& range, const QString& bindAddress, int hostNumber) {
    Connection& connection = m_contacts.AddConnecting();
    const QString target = range.subnet + QString::number(hostNumber);
    if (connection.ConnectTo(target, static_cast<quint16>(range.port), bindAddress)) {
        return true;
    }
    m_contacts.RemoveClient(&connection);
    return false;
}
