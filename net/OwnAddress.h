#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QHostInfo;

// This machine's own IPv4 address as the scan sees it, so that the scan does
// not connect to itself; OwnAddressLookup finds it. Host-name lookups on Linux often answer with a
// loopback address (Debian maps the host name to 127.0.1.1), so the
// addresses of the interfaces that are up come first.
namespace OwnAddress {

struct LocalAddress {
    QString address;
    bool loopback = false;
    bool operator==(const LocalAddress&) const = default;
};

// The first interface address that begins with the prefix; null when none does.
const LocalAddress* OnSubnet(const QString& subnetPrefix,
                             const std::vector<LocalAddress>& interfaceAddresses);
// The choice itself: the first interface address that begins with the
// prefix; else the looked-up address, a loopback answer replaced by the
// first interface address that is not loopback; else empty.
QString Choose(const QString& subnetPrefix, const std::vector<LocalAddress>& interfaceAddresses,
               const LocalAddress& lookedUpAddress);

// The IPv4 addresses of the interfaces that are up.
std::vector<LocalAddress> InterfaceAddresses();
// Every IPv4 address of the machine's interfaces, up or down: a connect to
// any of them reaches the machine itself, even while its link is down.
QStringList AllAddresses();
// The first IPv4 address that a host-name lookup gave; empty when none.
LocalAddress FirstIPv4(const QHostInfo& lookup);
QString HostName();

}  // namespace OwnAddress
