#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "platform/Afx.h"

class CChatRegistry;
class CClientSocket;
class CListBox;
class CWnd;

// The live connections, oldest first, each once, and their mirror in the
// contact window's list box: line i is the connection at position i. The
// registry owns the connections listed in it.
class CContactRegistry {
  public:
    // As many open connections as one real peer holds at once: one from
    // each side's scan when both found each other, and its next connection
    // while the close of an old one is still on its way. Anything more from
    // one address is not a peer being found. Connections that the peer has
    // closed, whose last messages are still being read, do not count.
    static constexpr int kMaxConnectionsPerAddress = 3;

    CContactRegistry(CWnd& contactWindow, CChatRegistry& chats);
    ~CContactRegistry();
    CContactRegistry(const CContactRegistry&) = delete;
    CContactRegistry& operator=(const CContactRegistry&) = delete;

    // Keeps an outgoing connection whose connect is under way, so that it
    // goes with the registry should its outcome never arrive.
    void AddConnecting(CClientSocket* connection);
    // Its connect has ended; from now on it is listed or deleted.
    void ConnectEnded(CClientSocket* connection);
    // Lists a connection that has just been established.
    void AddClient(CClientSocket* connection);
    // Takes a closed connection out and deletes it, listed or not.
    void RemoveClient(CClientSocket* connection);
    // The connection behind a list-box line; null for -1 or past the end.
    CClientSocket* ConnectionAt(int index) const;
    // Whether an address already holds as many open listed connections as a
    // peer can have.
    bool IsAddressFull(const CString& peerAddress) const;

    const std::list<CClientSocket*>& Clients() const { return m_clients; }

  private:
    CListBox* ListBox() const;
    // Hands the chat window of an address whose connection has gone to
    // another listed connection of it, unless one already holds the window.
    void ReattachChat(const CString& peerAddress);

    CWnd& m_contactWindow;
    CChatRegistry& m_chats;
    std::list<CClientSocket*> m_clients;
    std::list<CClientSocket*> m_connecting;
    std::unordered_map<CString, std::vector<CClientSocket*>> m_listedByAddress;
};
