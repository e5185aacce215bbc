#include "net/OwnAddress.h"

#include <algorithm>
#include <cstdlib>

CString COwnAddress::Find(const CString& subnetPrefix) {
    return Choose(subnetPrefix, AfxGetLocalIPv4Addresses(), AfxLookupHostIPv4(AfxGetHostName()));
}

CString COwnAddress::Choose(const CString& subnetPrefix,
                            const std::vector<CLocalAddress>& interfaceAddresses,
                            const CLocalAddress& lookedUpAddress) {
    const auto onSubnet = std::find_if(
        interfaceAddresses.begin(), interfaceAddresses.end(),
        [&](const CLocalAddress& local) { return local.address.rfind(subnetPrefix, 0) == 0; });
    if (onSubnet != interfaceAddresses.end()) return onSubnet->address;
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
