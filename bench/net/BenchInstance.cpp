/*
 * Builds one contact window and answers queries from that window's live connection list.
 */
#include "bench/net/BenchInstance.h"

#include "net/ClientSocket.h"
#include "res/Resource.h"

BenchInstance::BenchInstance(const CString& address)
    : m_address(address), m_dlg(std::make_unique<CKestrovaDlg>()) {
    // Set before Create, so that the window already has its address when it is created.
    m_dlg->SetLocalAddressForTesting(address);
    m_dlg->Create(IDD_CONTACTS);
}

BenchInstance::~BenchInstance() = default;

std::set<CString> BenchInstance::ListedAddresses() const {
    std::set<CString> addresses;
    for (const CClientSocket* connection : m_dlg->Contacts().Clients()) {
        addresses.insert(connection->PeerAddress());
    }
    return addresses;
}
