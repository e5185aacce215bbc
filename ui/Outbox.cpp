#include "ui/Outbox.h"

#include <QTimer>
#include <algorithm>
#include <numeric>

#include "net/Connection.h"
#include "net/OwnAddress.h"

Outbox::Outbox(ChatWindow& window, QObject* parent) : QObject(parent), m_window(window) {}

bool Outbox::Send(const QString& message, Connection* connection) {
    Message sent{0, message.toUtf8()};
    if (connection == nullptr &&
        WaitingBytes() + sent.text.size() + 1 > Connection::kMaxUnsentBytes) {
        return false;
    }
    if (connection != nullptr && !Put(sent, *connection)) return false;
    sent.id = m_window.ShowSent(message, OwnAddress::HostName());
    if (connection == nullptr) {
        Wait(std::move(sent));
    } else {
        m_sent.push_back(std::move(sent));
        QTimer::singleShot(kLateAfter, this, [this, id = m_sent.back().id] { MarkLate(id); });
    }
    return true;
}

// What the connection cannot take now stays waiting, in its place.
void Outbox::Linked(Connection& connection) {
    while (!m_waiting.empty() && Put(m_waiting.front(), connection)) {
        Message& sent = m_waiting.front();
        m_window.MarkMessage(sent.id, MessageMark::Sending, sent.SentAgain());
        QTimer::singleShot(kLateAfter, this, [this, id = sent.id] { MarkLate(id); });
        m_sent.push_back(std::move(sent));
        m_waiting.pop_front();
    }
}

void Outbox::ConnectionGone(const Connection& connection) {
    std::deque<Message> undelivered;
    const auto lost = std::stable_partition(m_sent.begin(), m_sent.end(), [&](const Message& m) {
        return m.connection != &connection;
    });
    std::move(lost, m_sent.end(), std::back_inserter(undelivered));
    m_sent.erase(lost, m_sent.end());
    for (Message& message : undelivered) {
        if (message.SentAgain()) {
            m_window.MarkMessage(message.id, MessageMark::NotDelivered, true);
        } else {
            Wait(std::move(message));
        }
    }
}

bool Outbox::Put(Message& message, Connection& connection) {
    const std::optional<qint64> end = connection.SendText(message.text);
    if (!end) return false;
    message.connection = &connection;
    message.end = *end;
    ++message.sends;
    connect(&connection, &Connection::Acknowledged, this, &Outbox::Acknowledged,
            Qt::UniqueConnection);
    return true;
}

void Outbox::Acknowledged(Connection* connection, qint64 end) {
    const auto delivered = std::stable_partition(
        m_sent.begin(), m_sent.end(),
        [&](const Message& m) { return m.connection != connection || m.end > end; });
    for (auto message = delivered; message != m_sent.end(); ++message) {
        m_window.MarkMessage(message->id, MessageMark::Delivered, message->SentAgain());
    }
    m_sent.erase(delivered, m_sent.end());
}

void Outbox::MarkLate(OwnMessageId id) {
    const auto late =
        std::find_if(m_sent.begin(), m_sent.end(), [id](const Message& m) { return m.id == id; });
    if (late != m_sent.end()) m_window.MarkMessage(id, MessageMark::Waiting, late->SentAgain());
}

// A message that waits again keeps its place among those written after it.
void Outbox::Wait(Message message) {
    message.connection = nullptr;
    m_window.MarkMessage(message.id, MessageMark::Waiting, false);
    const auto place = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const Message& m) { return m.id > message.id; });
    m_waiting.insert(place, std::move(message));
}

qint64 Outbox::WaitingBytes() const {
    return std::accumulate(m_waiting.begin(), m_waiting.end(), qint64{0},
                           [](qint64 sum, const Message& m) { return sum + m.text.size() + 1; });
}
