#include "net/Connection.h"

#include "net/CallThroughCopy.h"
#include "net/Socket.h"

namespace {

// One read completes at most this many messages, each taking at least its
// NUL, so one turn of the event loop shows at most this many entries: a
// flood of empty messages cannot stall the program.
constexpr size_t kReadBytes = 512;

}  // namespace

Connection::Connection(Events events)
    : m_events(std::move(events)),
      m_socket(std::make_unique<Socket>(Socket::Events{
          .connected = [this](std::error_code error) { OnConnected(error); },
          .readable = [this] { OnReadable(); },
          .writable = [this] { SendPending(); },
          .closed = [this](std::error_code) { OnClosed(); },
      })) {}

Connection::~Connection() = default;

bool Connection::IsClosedByPeer() const {
    return m_socket->IsClosedByPeer();
}

std::error_code Connection::Open(const std::string& bindAddress) {
    return m_socket->Open(bindAddress);
}

std::error_code Connection::Connect(const std::string& host, std::uint16_t port) {
    return m_socket->Connect(host, port);
}

std::error_code Connection::Accept(Socket& listener) {
    return listener.Accept(*m_socket);
}

bool Connection::SendText(const std::string& text) {
    if (UnsentBytes() + text.size() + 1 > kMaxUnsentBytes) return false;
    const bool idle = m_unsent.empty();
    m_unsent.append(text.c_str(), text.size() + 1);
    if (idle) SendPending();
    return true;
}

// Sent bytes are dropped from the front of the queue only once they make up
// half of it, so a long queue costs no more than one copy of itself.
void Connection::SendPending() {
    while (m_unsentOffset < m_unsent.size()) {
        const std::ptrdiff_t sent =
            m_socket->Send(m_unsent.data() + m_unsentOffset, m_unsent.size() - m_unsentOffset);
        // A failed send other than a full buffer means the connection is
        // going; its close follows and takes the rest with it.
        if (sent <= 0) break;
        m_unsentOffset += static_cast<size_t>(sent);
    }
    if (m_unsentOffset * 2 >= m_unsent.size()) {
        m_unsent.erase(0, m_unsentOffset);
        m_unsentOffset = 0;
    }
}

const std::string& Connection::PeerAddress() const {
    if (m_peerAddress.empty()) m_peerAddress = m_socket->PeerAddress();
    return m_peerAddress;
}

void Connection::OnConnected(std::error_code error) {
    CallThroughCopy(m_events.connected, *this, error);
}

void Connection::OnReadable() {
    char buffer[kReadBytes];
    const std::ptrdiff_t received = m_socket->Receive(buffer, sizeof buffer);
    if (received <= 0) return;
    Report(m_framer.Feed(buffer, static_cast<size_t>(received)));
}

void Connection::OnClosed() {
    Report(m_framer.Flush());
    PeerAddress();
    m_socket->Close();
    CallThroughCopy(m_events.closed, *this);
}

void Connection::Report(const std::vector<std::string>& messages) {
    if (!messages.empty()) CallThroughCopy(m_events.messages, *this, messages);
}
