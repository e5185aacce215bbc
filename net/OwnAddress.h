#pragma once

#include <optional>
#include <vector>

#include "platform/Afx.h"
#include "platform/HostAddress.h"

// This machine's own IPv4 address as the scan sees it, so that the scan does
// not connect to itself. Host-name lookups on Linux often answer with a
// loopback address (Debian maps the host name to 127.0.1.1), so the
// addresses of the interfaces that are up come first.
class COwnAddress {
  public:
    // The own address for a subnet prefix; empty when there is none.
    static CString Find(const CString& subnetPrefix);
    // The choice itself: the first interface address that begins with the
    // prefix; else the looked-up address, a loopback answer replaced by the
    // first interface address that is not loopback; else empty.
    static CString Choose(const CString& subnetPrefix,
                          const std::vector<CLocalAddress>& interfaceAddresses,
                          const CLocalAddress& lookedUpAddress);
    // The number after the last dot (the whole text when there is none),
    // read as atoi reads it; none for an empty address.
    static std::optional<int> HostNumber(const CString& address);
};
