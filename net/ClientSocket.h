#pragma once

#include "net/MessageFramer.h"
#include "platform/AsyncSocket.h"

class CChatDlg;
class IContactHub;

// One TCP connection to one peer, outgoing (started by the scan) or incoming
// (taken by the listening endpoint). A message on the wire is its text bytes
// and one NUL; nothing else travels. The connection lists itself with the
// contact window when it is established and takes itself out when it closes.
class CClientSocket : public CAsyncSocket {
  public:
    explicit CClientSocket(IContactHub& contacts) : m_contacts(contacts) {}

    // What may wait on a connection whose peer does not read: a thousand
    // messages of the largest size.
    static constexpr size_t kMaxUnsentBytes = size_t{4} << 20;

    // Sends one message: the text and its NUL. What the socket does not take
    // now waits on the connection and goes out, in order, when it can. False,
    // and nothing of the message is sent, when it would not fit beside what
    // already waits: what waits is neither cut nor reordered.
    bool SendText(const CString& text);
    // The dotted address of the remote end; empty when it cannot be read.
    // Kept once read, so a connection that was reset still shows its peer.
    CString PeerAddress() const;

    // The chat window linked to this connection, or null; the window links back.
    CChatDlg* m_pChatDlg = nullptr;

  protected:
    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnSend(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

  private:
    void ShowMessages(const std::vector<CString>& messages);
    size_t UnsentBytes() const { return m_unsent.size() - m_unsentOffset; }
    void SendPending();

    IContactHub& m_contacts;
    CMessageFramer m_framer;
    CString m_unsent;
    size_t m_unsentOffset = 0;
    mutable CString m_strPeerAddress;
};
