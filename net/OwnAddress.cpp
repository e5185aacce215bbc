#include "net/OwnAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QHostAddress>

namespace OwnAddress {
namespace {

const LocalAddress* OnSubnet(const std::string& subnetPrefix,
                             const std::vector<LocalAddress>& interfaceAddresses) {
    const auto onSubnet = std::find_if(
        interfaceAddresses.begin(), interfaceAddresses.end(),
        [&](const LocalAddress& local) { return local.address.starts_with(subnetPrefix); });
    return onSubnet == interfaceAddresses.end() ? nullptr : &*onSubnet;
}

LocalAddress LocalAddressOf(const in_addr& address) {
    const QHostAddress host(ntohl(address.s_addr));
    return {host.toString().toStdString(), host.isLoopback()};
}

bool IsUpIPv4(const ifaddrs& entry) {
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_INET &&
           (entry.ifa_flags & IFF_UP) != 0;
}

}  // namespace

// The host-name lookup may wait on a name server, so it is made only when no
// interface is on the subnet.
std::string Find(const std::string& subnetPrefix) {
    const std::vector<LocalAddress> interfaceAddresses = InterfaceAddresses();
    if (const LocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    return Choose(subnetPrefix, interfaceAddresses, LookUpHost(HostName()));
}

std::string Choose(const std::string& subnetPrefix,
                   const std::vector<LocalAddress>& interfaceAddresses,
                   const LocalAddress& lookedUpAddress) {
    if (const LocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    if (!lookedUpAddress.address.empty() && !lookedUpAddress.loopback) {
        return lookedUpAddress.address;
    }
    const auto notLoopback =
        std::find_if(interfaceAddresses.begin(), interfaceAddresses.end(),
                     [](const LocalAddress& local) { return !local.loopback; });
    return notLoopback != interfaceAddresses.end() ? notLoopback->address : std::string();
}

std::optional<int> HostNumber(const std::string& address) {
    if (address.empty()) return std::nullopt;
    const size_t dot = address.rfind('.');
    const std::string last = dot == std::string::npos ? address : address.substr(dot + 1);
    return std::atoi(last.c_str());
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

LocalAddress LookUpHost(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* results = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &results) != 0) return {};
    const LocalAddress found =
        LocalAddressOf(reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr);
    freeaddrinfo(results);
    return found;
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return {};
    return std::string(name, strnlen(name, sizeof name));
}

}  // namespace OwnAddress
