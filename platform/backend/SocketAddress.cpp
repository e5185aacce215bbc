/*
 * Turns numeric text or host names into IPv4 addresses and back.
 */
#include "platform/backend/SocketAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

bool LookUpFirstIPv4(const CString& host, const addrinfo& hints, in_addr& address) {
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0) return false;
    // The cast relies on hints that limit the results to AF_INET, as those of ResolveIPv4 do.
    address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return true;
}

bool ResolveIPv4(const CString& host, in_addr& address) {
    // Numeric text returns here without waiting for a resolver.
    if (inet_aton(host.c_str(), &address) != 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    return LookUpFirstIPv4(host, hints, address);
}

CString FormatIPv4(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool IsLoopbackIPv4(const in_addr& address) {
    return (ntohl(address.s_addr) >> 24) == 127;
}
