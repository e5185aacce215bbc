#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

// IPv4 addresses as the network code writes and reads them.

// The dotted form.
std::string FormatIPv4(const in_addr& address);
// A dotted address, or a host name looked up (blocking, first IPv4 address).
bool ResolveIPv4(const std::string& host, in_addr& address);
sockaddr_in IPv4Endpoint(const in_addr& address, std::uint16_t port);
