#pragma once

#include <vector>

#include "platform/Afx.h"

// One IPv4 address of this machine.
struct CLocalAddress {
    CString address;        // dotted decimal
    bool loopback = false;  // in 127.0.0.0/8
    bool operator==(const CLocalAddress&) const = default;
};

// The IPv4 addresses of the interfaces that are up, loopback ones included,
// in the system's interface order. Empty when they cannot be read.
std::vector<CLocalAddress> AfxGetLocalIPv4Addresses();

// The first IPv4 address that a lookup of hostName gives (AF_INET, TCP,
// canonical name asked for); an empty address on failure.
CLocalAddress AfxLookupHostIPv4(const CString& hostName);
