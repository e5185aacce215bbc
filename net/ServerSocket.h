#pragma once

#include "platform/AsyncSocket.h"

class CKestrovaDlg;

// The listening endpoint: every connection it accepts becomes a contact.
class CServerSocket : public CAsyncSocket {
  public:
    explicit CServerSocket(CKestrovaDlg& contacts) : m_contacts(contacts) {}

  protected:
    void OnAccept(int nErrorCode) override;

  private:
    CKestrovaDlg& m_contacts;
};
