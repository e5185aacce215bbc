#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "net/DiscoveryScan.h"
#include "net/OwnAddressLookup.h"
#include "net/RescanPacer.h"

class ContactList;

// When the contact list looks for its peers: the whole range a second after
// the start, and again whenever the network came back or changed, at most
// once every few seconds however often it is told. Every scan skips the
// machine's own addresses, so it waits for the own address first.
class Discovery : public QObject {
    Q_OBJECT

  public:
    // localAddress: scan from this address and take it as the machine's own
    // (tests run several instances on loopback addresses); empty: every
    // local address.
    Discovery(ContactList& contacts, const QString& localAddress, QObject* parent = nullptr);

    // The first scan of the range comes a second from now.
    void Start(const DiscoveryScan::Range& range);
    // The network came back or changed, or the machine woke: peers are looked
    // for again. Before the first scan it changes nothing.
    void NetworkChanged();
    // This machine no longer has the address: its connections from there go,
    // and their peers are looked for again.
    void OwnAddressRemoved(const QString& address);

  signals:
    // The first scan starts now.
    void FirstScanDue();
    // A scan stopped because no socket could be made.
    void ScanStopped();

  private:
    void Rescan();
    void LookUpOwnAddress();
    void Scan(const QString& ownAddress);
    QStringList OwnAddresses(const QString& ownAddress) const;

    ContactList& m_contacts;
    QString m_localAddress;
    DiscoveryScan::Range m_range;
    QTimer m_firstScan;
    RescanPacer m_rescans;
    DiscoveryScan::Pass m_nextPass = DiscoveryScan::Pass::First;
    OwnAddressLookup m_ownAddress;
};
