#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

// The socket address of a dotted IPv4 address and a port, for tests that
// talk through plain sockets.
inline sockaddr_in IPv4Address(const char* dotted, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, dotted, &address.sin_addr);
    return address;
}
