#pragma once

#include <cstddef>
#include <list>

#include "chat/TranscriptBudget.h"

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
    // A message of textBytes, or a notice line, was added to the window's
    // transcript: charged to the transcripts' memory budget, which may take
    // the oldest entries of the window that holds the most.
    void MessageShown(CChatDlg* dlg, size_t textBytes);
    void NoticeShown(CChatDlg* dlg, size_t textBytes);

    const std::list<CChatDlg*>& Chats() const { return m_chats; }

    // Test seam: a smaller budget, so that tests reach it quickly.
    void SetBudgetForTesting(size_t budgetBytes) { m_budget = CTranscriptBudget(budgetBytes); }
    const CTranscriptBudget& Budget() const { return m_budget; }

  private:
    void Apply(const std::optional<CTranscriptBudget::Trim>& trim);

    CKestrovaDlg& m_contacts;
    std::list<CChatDlg*> m_chats;
    CTranscriptBudget m_budget;
};
