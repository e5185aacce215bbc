#include "net/OwnAddress.h"

#include <algorithm>
#include <cstdlib>

namespace {

const CLocalAddress* OnSubnet(const CString& subnetPrefix,
                              const std::vector<CLocalAddress>& interfaceAddresses) {
    const auto onSubnet = std::find_if(
        interfaceAddresses.begin(), interfaceAddresses.end(),
        [&](const CLocalAddress& local) { return local.address.rfind(subnetPrefix, 0) == 0; });
    return onSubnet == interfaceAddresses.end() ? nullptr : &*onSubnet;
}

}  // namespace

// The host-name lookup may wait on a name server, so it is made only when no
// interface is on the subnet.
CString COwnAddress::Find(const CString& subnetPrefix) {
    const std::vector<CLocalAddress> interfaceAddresses = AfxGetLocalIPv4Addresses();
    if (const CLocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    return Choose(subnetPrefix, interfaceAddresses, AfxLookupHostIPv4(AfxGetHostName()));
}

CString COwnAddress::Choose(const CString& subnetPrefix,
                            const std::vector<CLocalAddress>& interfaceAddresses,
                            const CLocalAddress& lookedUpAddress) {
    if (const CLocalAddress* onSubnet = OnSubnet(subnetPrefix, interfaceAddresses)) {
        return onSubnet->address;
    }
    if (!lookedUpAddress.address.empty() && !lookedUpAddress.loopback) {
        return lookedUpAddress.address;
    }
    const auto notLoopback =
        std::find_if(interfaceAddresses.begin(), interfaceAddresses.end(),
                     [](const CLocalAddress& local) { return !local.loopback; });
    return notLoopback != interfaceAddresses.end() ? notLoopback->address : CString();
}

std::optional<int> COwnAddress::HostNumber(const CString& address) {
    if (address.empty()) return std::nullopt;
    const size_t dot = address.rfind('.');
    const CString last = dot == CString::npos ? address : address.substr(dot + 1);
    return std::atoi(last.c_str());
}
