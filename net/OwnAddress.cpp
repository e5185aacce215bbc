#include "net/OwnAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <algorithm>
#include <cstdlib>

#include <QHostAddress>
#include <QHostInfo>

namespace OwnAddress {
namespace {

const LocalAddress* OnSubnet(const QString& subnetPrefix,
                             const std::vector<LocalAddress>& interfaceAddresses) {
    const auto onSubnet = std::find_if(
        interfaceAddresses.begin(), interfaceAddresses.end(),
        [&](const LocalAddress& local) { return local.address.startsWith(subnetPrefix); });
    return onSubnet == interfaceAddresses.end() ? nullptr : &*onSubnet;
}

LocalAddress LocalAddressOf(const in_addr& address) {
    const QHostAddress host(ntohl(address.s_addr));
    return {host.toString(), host.isLoopback()};
}

bool IsUpIPv4(const ifaddrs& entry) {
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_INET &&
           (entry.ifa_flags & IFF_UP) != 0;
}

}  // namespace

// The host-name lookup may wait on a name server, so it is made only when no
// interface is on the subnet.
QString Find(const QString& subnetPrefix) {
    const std::vector<LocalAddress> interfaceAddresses = InterfaceAddresses();
    if (const LocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    return Choose(subnetPrefix, interfaceAddresses, LookUpHost(HostName()));
}

QString Choose(const QString& subnetPrefix, const std::vector<LocalAddress>& interfaceAddresses,
               const LocalAddress& lookedUpAddress) {
    if (const LocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    if (!lookedUpAddress.address.isEmpty() && !lookedUpAddress.loopback) {
        return lookedUpAddress.address;
    }
    const auto notLoopback =
        std::find_if(interfaceAddresses.begin(), interfaceAddresses.end(),
                     [](const LocalAddress& local) { return !local.loopback; });
    return notLoopback != interfaceAddresses.end() ? notLoopback->address : QString();
}

std::optional<int> HostNumber(const QString& address) {
    if (address.isEmpty()) return std::nullopt;
    const QByteArray last = address.mid(address.lastIndexOf(u'.') + 1).toLatin1();
    return std::atoi(last.constData());
}

std::vector<LocalAddress> InterfaceAddresses() {
    std::vector<LocalAddress> addresses;
    ifaddrs* entries = nullptr;
    if (getifaddrs(&entries) != 0) return addresses;
    for (const ifaddrs* entry = entries; entry != nullptr; entry = entry->ifa_next) {
        if (!IsUpIPv4(*entry)) continue;
        addresses.push_back(
            LocalAddressOf(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr));
    }
    freeifaddrs(entries);
    return addresses;
}

LocalAddress LookUpHost(const QString& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* results = nullptr;
    if (getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &results) != 0) return {};
    const LocalAddress found =
        LocalAddressOf(reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr);
    freeaddrinfo(results);
    return found;
}

QString HostName() {
    return QHostInfo::localHostName();
}

}  // namespace OwnAddress
