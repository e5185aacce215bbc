#include "net/DiscoveryScan.h"

#include <algorithm>
#include <string>

#include "net/ClientSocket.h"
#include "net/ContactRegistry.h"
#include "net/IContactHub.h"

CDiscoveryScan::CDiscoveryScan(IContactHub& contacts, const Range& range,
                               const CString& bindAddress, std::optional<int> ownHostNumber)
    : m_contacts(contacts),
      m_range(range),
      m_strBindAddress(bindAddress),
      m_ownHostNumber(ownHostNumber) {}

void CDiscoveryScan::Run() {
    const int first = std::max(m_range.firstHost, kLowestHostNumber);
    const int last = std::min(m_range.lastHost, kHighestHostNumber);
    for (int hostNumber = first; hostNumber <= last; ++hostNumber) {
        if (hostNumber == m_ownHostNumber) continue;
        if (!StartConnect(hostNumber)) return;
    }
}

BOOL CDiscoveryScan::StartConnect(int hostNumber) {
    auto* connection = new CClientSocket(m_contacts);
    if (!connection->Create(0, SOCK_STREAM, FD_ALL_EVENTS, m_strBindAddress.c_str())) {
        delete connection;
        AfxMessageBox("Failed to create a client socket, will not ping the rest", MB_OK);
        return FALSE;
    }
    const CString target = m_range.subnet + std::to_string(hostNumber);
    if (!connection->Connect(target, static_cast<UINT>(m_range.port)) &&
        CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) {
        AfxMessageBox("Failed to init connect for certain client socket", MB_OK);
        delete connection;
        return TRUE;
    }
    m_contacts.Contacts().AddConnecting(connection);
    return TRUE;
}
