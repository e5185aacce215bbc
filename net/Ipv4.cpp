/*
 * Converts between IPv4 text and the system's address structures; numeric text is tried before the
 * resolver, so it costs no lookup.
 */
#include "net/Ipv4.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

std::string FormatIPv4(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (inet_aton(host.c_str(), &address) != 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0) return false;
    // The AF_INET hint is what makes this cast valid; the address is copied out before the result
    // list is freed.
    address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return true;
}

sockaddr_in IPv4Endpoint(const in_addr& address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    endpoint.sin_addr = address;
    return endpoint;
}
