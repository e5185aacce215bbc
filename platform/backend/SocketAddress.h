#pragma once

#include <netdb.h>
#include <netinet/in.h>

#include "platform/Afx.h"

// IPv4 address helpers shared by the socket class and the host lookups.

// The first IPv4 address that a (blocking) lookup of the name with these
// hints gives. False when the lookup fails.
bool LookUpFirstIPv4(const CString& host, const addrinfo& hints, in_addr& address);
// A dotted address as inet_aton reads it, else the first IPv4 address that a
// (blocking) lookup of the name gives. False when neither works.
bool ResolveIPv4(const CString& host, in_addr& address);
// The dotted-decimal text of an address.
CString FormatIPv4(const in_addr& address);
// Whether the address lies in 127.0.0.0/8.
bool IsLoopbackIPv4(const in_addr& address);
