#include "net/Discovery.h"

#include <utility>

#include "net/ContactList.h"
#include "net/OwnAddress.h"

namespace {

constexpr int kFirstScanAfterMs = 1000;

}  // namespace

Discovery::Discovery(ContactList& contacts, const QString& localAddress, QObject* parent)
    : QObject(parent), m_contacts(contacts), m_localAddress(localAddress) {
    m_firstScan.setSingleShot(true);
    connect(&m_firstScan, &QTimer::timeout, this, [this] {
        emit FirstScanDue();
        LookUpOwnAddress();
    });
    connect(&m_rescans, &RescanPacer::Due, this, &Discovery::Rescan);
    connect(&m_ownAddress, &OwnAddressLookup::Found, this, &Discovery::Scan);
}

void Discovery::Start(const DiscoveryScan::Range& range) {
    m_range = range;
    m_firstScan.start(kFirstScanAfterMs);
}

void Discovery::NetworkChanged() {
    m_rescans.Request();
}

void Discovery::OwnAddressRemoved(const QString& address) {
    m_contacts.RemoveConnectionsFrom(address);
    m_rescans.Request();
}

// The first scan, until it has run, is yet to see the network as it is.
void Discovery::Rescan() {
    if (m_nextPass == DiscoveryScan::Pass::Rescan) LookUpOwnAddress();
}

void Discovery::LookUpOwnAddress() {
    if (m_localAddress.isEmpty()) {
        m_ownAddress.Start(m_range.subnet);
    } else {
        Scan(m_localAddress);
    }
}

void Discovery::Scan(const QString& ownAddress) {
    const DiscoveryScan::Pass pass = std::exchange(m_nextPass, DiscoveryScan::Pass::Rescan);
    if (!DiscoveryScan(m_contacts).Run(m_range, m_localAddress, OwnAddresses(ownAddress), pass)) {
        emit ScanStopped();
    }
}

// Every address of the machine's interfaces is its own, also that of a link
// that is down, read again for each scan as addresses change; an instance
// given an address of its own has that one alone.
QStringList Discovery::OwnAddresses(const QString& ownAddress) const {
    QStringList own{ownAddress};
    if (!m_localAddress.isEmpty()) return own;
    own.append(OwnAddress::AllAddresses());
    return own;
}
