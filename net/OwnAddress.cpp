#include "net/OwnAddress.h"

#include <algorithm>
#include <cstdlib>

#include "platform/HostAddress.h"

namespace {

bool IsLoopback(const CString& address) {
    return address.rfind("127.", 0) == 0;
}

}  // namespace

CString COwnAddress::Find(const CString& subnetPrefix) {
    std::vector<CString> interfaceAddresses;
    for (const CLocalAddress& local : AfxGetLocalIPv4Addresses()) {
        interfaceAddresses.push_back(local.address);
    }
    return Choose(subnetPrefix, interfaceAddresses, AfxLookupHostIPv4(AfxGetHostName()));
}

CString COwnAddress::Choose(const CString& subnetPrefix,
                            const std::vector<CString>& interfaceAddresses,
                            const CString& lookedUpAddress) {
    const auto onSubnet =
        std::find_if(interfaceAddresses.begin(), interfaceAddresses.end(),
                     [&](const CString& address) { return address.rfind(subnetPrefix, 0) == 0; });
    if (onSubnet != interfaceAddresses.end()) return *onSubnet;
    if (!lookedUpAddress.empty() && !IsLoopback(lookedUpAddress)) return lookedUpAddress;
    const auto notLoopback =
        std::find_if(interfaceAddresses.begin(), interfaceAddresses.end(),
                     [](const CString& address) { return !IsLoopback(address); });
    return notLoopback != interfaceAddresses.end() ? *notLoopback : CString();
}

std::optional<int> COwnAddress::HostNumber(const CString& address) {
    if (address.empty()) return std::nullopt;
    const size_t dot = address.rfind('.');
    const CString last = dot == CString::npos ? address : address.substr(dot + 1);
    return std::atoi(last.c_str());
}
