#pragma once

#include <list>

class CChatDlg;
class CClientSocket;
class CKestrovaDlg;

// The open chat windows, oldest first. A window is found again by its title,
// the peer address of the connection it was opened for, so a conversation
// survives a dropped connection and is linked again when the peer returns.
// The registry owns the windows' objects until they close themselves.
class CChatRegistry {
  public:
    explicit CChatRegistry(CKestrovaDlg& contacts) : m_contacts(contacts) {}
    ~CChatRegistry();
    CChatRegistry(const CChatRegistry&) = delete;
    CChatRegistry& operator=(const CChatRegistry&) = delete;

    // Links the open window titled with the connection's peer address, or
    // opens, titles and shows a new one with nCmdShow (SW_SHOW activates it,
    // SW_SHOWNOACTIVATE leaves the keyboard where it is). For a connection
    // without a window.
    void OpenChat(CClientSocket* connection, int nCmdShow);
    // Re-links the first open window titled with the connection's peer
    // address to it; false when there is none.
    bool AttachOpenChat(CClientSocket* connection);
    // Takes a closing window out of the list and destroys its window.
    void RemoveChat(CChatDlg* dlg);

    const std::list<CChatDlg*>& Chats() const { return m_chats; }

  private:
    CKestrovaDlg& m_contacts;
    std::list<CChatDlg*> m_chats;
};
