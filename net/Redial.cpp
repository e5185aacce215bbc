#include "net/Redial.h"

#include <QTimer>
#include <algorithm>

#include "net/ContactList.h"

struct Redial::Dialled {
    QTimer timer;
    std::chrono::seconds pause = kFirstPause;
};

Redial::Redial(ContactList& contacts) : QObject(&contacts), m_contacts(contacts) {}

Redial::~Redial() = default;

void Redial::SetTarget(quint16 port, const QString& bindAddress) {
    m_port = port;
    m_bindAddress = bindAddress;
}

void Redial::PeerLost(const QString& peerAddress) {
    if (m_dialled.contains(peerAddress) || m_dialled.size() >= kMaxAddresses) return;
    auto dialled = std::make_shared<Dialled>();
    dialled->timer.setSingleShot(true);
    connect(&dialled->timer, &QTimer::timeout, this, [this, peerAddress] { Dial(peerAddress); });
    m_dialled.insert(peerAddress, dialled);
    Wait(*dialled);
}

void Redial::PeerFound(const QString& peerAddress) {
    m_dialled.remove(peerAddress);
}

// A connect that fails, at once or later, makes the next pause longer; one
// that succeeds is listed, and the address is then found. Where a scan's
// connect to the address is under way already, the dial waits for the next
// turn.
void Redial::Dial(const QString& peerAddress) {
    const std::shared_ptr<Dialled> dialled = m_dialled.value(peerAddress);
    if (!dialled) return;
    if (m_contacts.HasConnectionTo(peerAddress)) {
        Wait(*dialled);
        return;
    }
    Connection& connection = m_contacts.AddConnecting(peerAddress);
    connect(&connection, &Connection::ConnectFailed, this, [this, peerAddress] {
        if (const std::shared_ptr<Dialled> again = m_dialled.value(peerAddress)) Wait(*again);
    });
    if (!connection.ConnectTo(peerAddress, m_port, m_bindAddress)) {
        m_contacts.RemoveClient(&connection);
        Wait(*dialled);
    }
}

void Redial::Wait(Dialled& dialled) {
    dialled.timer.start(dialled.pause);
    dialled.pause = std::min(dialled.pause * 2, kLongestPause);
}
