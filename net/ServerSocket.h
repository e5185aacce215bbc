#pragma once

#include "platform/AsyncSocket.h"

class IContactHub;

// The listening endpoint: every connection it accepts becomes a contact.
class CServerSocket : public CAsyncSocket {
  public:
    explicit CServerSocket(IContactHub& contacts) : m_contacts(contacts) {}

  protected:
    void OnAccept(int nErrorCode) override;

  private:
    bool AcceptOne();

    IContactHub& m_contacts;
};
