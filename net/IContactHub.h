#pragma once

class CClientSocket;
class CContactRegistry;

// What the connections, the listening endpoint and the scan ask of the
// contact window, which holds the contacts and the chat windows: list an
// established connection, take a closed one out, open the chat window of a
// connection that brought a message (shown as nCmdShow says), and keep
// connects under way.
class IContactHub {
  public:
    virtual void AddClient(CClientSocket* connection) = 0;
    virtual void RemoveClient(CClientSocket* connection) = 0;
    virtual void OpenChat(CClientSocket* connection, int nCmdShow) = 0;
    virtual CContactRegistry& Contacts() = 0;

  protected:
    ~IContactHub() = default;
};
