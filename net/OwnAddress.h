#pragma once

#include <QString>
#include <optional>
#include <vector>

// This machine's own IPv4 address as the scan sees it, so that the scan does
// not connect to itself. Host-name lookups on Linux often answer with a
// loopback address (Debian maps the host name to 127.0.1.1), so the
// addresses of the interfaces that are up come first.
namespace OwnAddress {

struct LocalAddress {
    QString address;
    bool loopback = false;
    bool operator==(const LocalAddress&) const = default;
};

// The own address for a subnet prefix; empty when there is none.
QString Find(const QString& subnetPrefix);
// The choice itself: the first interface address that begins with the
// prefix; else the looked-up address, a loopback answer replaced by the
// first interface address that is not loopback; else empty.
QString Choose(const QString& subnetPrefix, const std::vector<LocalAddress>& interfaceAddresses,
               const LocalAddress& lookedUpAddress);
// The number after the last dot (the whole text when there is none), read as
// atoi reads it; none for an empty address.
std::optional<int> HostNumber(const QString& address);

// The IPv4 addresses of the interfaces that are up, and the host name's.
std::vector<LocalAddress> InterfaceAddresses();
LocalAddress LookUpHost(const QString& hostName);
QString HostName();

}  // namespace OwnAddress
