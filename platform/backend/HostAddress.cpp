/*
 * Finds IPv4 addresses, those of the machine's own interfaces or that of a named host, and tells
 * for each whether it is loopback. Both ways end in LocalAddressOf, and a system call or lookup
 * that fails gives an empty result instead of an error.
 */
#include "platform/HostAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/backend/SocketAddress.h"

namespace {

CLocalAddress LocalAddressOf(const in_addr& address) {
    return {FormatIPv4(address), IsLoopbackIPv4(address)};
}

bool IsUpIPv4(const ifaddrs& entry) {
    // An interface may have no address at all, so the null test must come before the family is
    // read.
    return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_INET &&
           (entry.ifa_flags & IFF_UP) != 0;
}

}  // namespace

std::vector<CLocalAddress> AfxGetLocalIPv4Addresses() {
    std::vector<CLocalAddress> addresses;
    ifaddrs* entries = nullptr;
    if (getifaddrs(&entries) != 0) return addresses;
    for (const ifaddrs* entry = entries; entry != nullptr; entry = entry->ifa_next) {
        if (!IsUpIPv4(*entry)) continue;
        const in_addr& address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        addresses.push_back(LocalAddressOf(address));
    }
    // The entries point into this list, so it is freed only after the loop has read them.
    freeifaddrs(entries);
    return addresses;
}

CLocalAddress AfxLookupHostIPv4(const CString& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME;
    in_addr address{};
    if (!LookUpFirstIPv4(hostName, hints, address)) return {};
    return LocalAddressOf(address);
}

CString AfxGetHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return {};
    // A name cut to fit the buffer may lack its terminating zero; strnlen then stops at 256.
    return CString(name, strnlen(name, sizeof name));
}
