/*
 * Reads the machine's IPv4 addresses from its network interfaces and picks the one that fits a
 * subnet prefix. InterfaceAddresses and FirstIPv4 produce the candidates, and Choose weighs them,
 * asking OnSubnet first. Nothing is kept between calls, so a caller that wants one consistent
 * picture holds on to the vector itself.
 */
#include "net/OwnAddress.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <algorithm>

namespace OwnAddress {

const LocalAddress* OnSubnet(const QString& subnetPrefix,
                             const std::vector<LocalAddress>& interfaceAddresses) {
    const auto onSubnet = std::find_if(
        interfaceAddresses.begin(), interfaceAddresses.end(),
        [&](const LocalAddress& local) { return local.address.startsWith(subnetPrefix); });
    return onSubnet == interfaceAddresses.end() ? nullptr : &*onSubnet;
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

std::vector<LocalAddress> InterfaceAddresses() {
    std::vector<LocalAddress> addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol) {
                addresses.push_back({ip.toString(), ip.isLoopback()});
            }
        }
    }
    return addresses;
}

QStringList AllAddresses() {
    QStringList addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address.toString());
    }
    return addresses;
}

LocalAddress FirstIPv4(const QHostInfo& lookup) {
    const QList<QHostAddress> found = lookup.addresses();
    const auto ipv4 = std::find_if(found.begin(), found.end(), [](const QHostAddress& address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    // The empty result has loopback false, so Choose has to test for emptiness as well.
    if (ipv4 == found.end()) return {};
    return {ipv4->toString(), ipv4->isLoopback()};
}

QString HostName() {
    return QHostInfo::localHostName();
}

}  // namespace OwnAddress
