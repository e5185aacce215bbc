#include "net/DiscoveryScan.h"

#include <algorithm>

#include "net/ContactList.h"

DiscoveryScan::DiscoveryScan(ContactList& contacts) : m_contacts(contacts) {}

bool DiscoveryScan::Run(const Range& range, const QString& bindAddress,
                        const QStringList& ownAddresses, Pass pass) {
    const int first = std::max(range.firstHost, kLowestHostNumber);
    const int last = std::min(range.lastHost, kHighestHostNumber);
    for (int hostNumber = first; hostNumber <= last; ++hostNumber) {
        const QString target = range.subnet + QString::number(hostNumber);
        if (ownAddresses.contains(target)) continue;
        if (pass == Pass::Rescan && m_contacts.HasConnectionTo(target)) continue;
        if (!StartConnect(target, range.port, bindAddress)) return false;
    }
    return true;
}

bool DiscoveryScan::StartConnect(const QString& target, int port, const QString& bindAddress) {
    Connection& connection = m_contacts.AddConnecting(target);
    if (connection.ConnectTo(target, static_cast<quint16>(port), bindAddress)) return true;
    m_contacts.RemoveClient(&connection);
    return false;
}
