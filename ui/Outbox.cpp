/*
 * Carries one window's own messages from sending to acknowledgement. A message sits in m_waiting
 * while it has no connection and in m_sent while one carries it; Linked moves it forward,
 * ConnectionGone moves it back or gives it up, and Acknowledged drops it as delivered. Changes of
 * mark are queued and reach the window in batches from a timer, in the order they were made.
 */
#include "ui/Outbox.h"

#include <QTimer>
#include <algorithm>
#include <numeric>

#include "net/Connection.h"
#include "net/OwnAddress.h"

Outbox::Outbox(ChatWindow& window, QObject* parent) : QObject(parent), m_window(window) {
    connect(&m_marking, &QTimer::timeout, this, &Outbox::ApplyMarks);
    m_lateCheck.setSingleShot(true);
    connect(&m_lateCheck, &QTimer::timeout, this, &Outbox::MarkLate);
}

bool Outbox::Send(const QString& message, Connection* connection) {
    Message sent;
    sent.text = message.toUtf8();
    // The limit is checked here only without a connection; with one, Put decides. Each message
    // counts one byte more than its text, as in WaitingBytes.
    if (connection == nullptr &&
        WaitingBytes() + sent.text.size() + 1 > Connection::kMaxUnsentBytes) {
        return false;
    }
    // Put runs before ShowSent, so a refused message never appears in the window as sent.
    if (connection != nullptr && !Put(sent, *connection)) return false;
    sent.id = m_window.ShowSent(message, OwnAddress::HostName());
    if (connection == nullptr) {
        Wait(std::move(sent));
    } else {
        Track(std::move(sent));
    }
    return true;
}

// What the connection cannot take now stays waiting, in its place.
void Outbox::Linked(Connection& connection) {
    while (!m_waiting.empty() && Put(m_waiting.front(), connection)) {
        Message& sent = m_waiting.front();
        // The mark is made before the move, while the message still holds its data.
        Mark(sent.id, MessageMark::Sending, sent.SentAgain());
        Track(std::move(sent));
        m_waiting.pop_front();
    }
}

void Outbox::ConnectionGone(const Connection& connection) {
    std::deque<Message> undelivered;
    // The stable partition keeps both groups in sending order, so the messages left in m_sent stay
    // in sequence.
    const auto lost = std::stable_partition(m_sent.begin(), m_sent.end(), [&](const Message& m) {
        return m.connection != &connection;
    });
    std::move(lost, m_sent.end(), std::back_inserter(undelivered));
    m_sent.erase(lost, m_sent.end());
    for (Message& message : undelivered) {
        // A message that already counts as sent again is given up here, which keeps it from being
        // resent over one failing connection after another.
        if (message.SentAgain()) {
            Mark(message.id, MessageMark::NotDelivered, true);
        } else {
            Wait(std::move(message));
        }
    }
}

bool Outbox::Put(Message& message, Connection& connection) {
    const std::optional<qint64> end = connection.SendText(message.text);
    // A refusal returns before the message is changed, so the caller can leave it queued as it
    // was.
    if (!end) return false;
    message.connection = &connection;
    message.end = *end;
    ++message.sends;
    // Put runs for each message, but the unique connection keeps one acknowledgement from calling
    // the slot several times.
    connect(&connection, &Connection::Acknowledged, this, &Outbox::Acknowledged,
            Qt::UniqueConnection);
    return true;
}

void Outbox::Acknowledged(Connection* connection, qint64 end) {
    // An acknowledgement covers everything up to its end: with messages ending at 10, 25 and 40,
    // an end of 25 delivers the first two.
    const auto delivered = std::stable_partition(
        m_sent.begin(), m_sent.end(),
        [&](const Message& m) { return m.connection != connection || m.end > end; });
    for (auto message = delivered; message != m_sent.end(); ++message) {
        Mark(message->id, MessageMark::Delivered, message->SentAgain());
    }
    m_sent.erase(delivered, m_sent.end());
}

void Outbox::Track(Message message) {
    message.sentAt = Clock::now();
    message.late = false;
    m_sent.push_back(std::move(message));
    // A running check is left alone, since it is due for an earlier message; MarkLate then sets
    // the next one.
    if (!m_lateCheck.isActive()) m_lateCheck.start(kLateAfter);
}

// One look for every message that became late, however many were sent.
void Outbox::MarkLate() {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> nextLate;
    for (Message& message : m_sent) {
        if (message.late) continue;
        const Clock::time_point late = message.sentAt + kLateAfter;
        if (late <= now) {
            message.late = true;
            Mark(message.id, MessageMark::Waiting, message.SentAgain());
        } else if (!nextLate || late < *nextLate) {
            nextLate = late;
        }
    }
    if (nextLate) {
        // Rounding up keeps the timer from being set short of the deadline: 1.2 ms left becomes 2
        // ms.
        m_lateCheck.start(std::chrono::ceil<std::chrono::milliseconds>(*nextLate - now));
    }
}

// A message that waits again keeps its place among those written after it.
void Outbox::Wait(Message message) {
    message.connection = nullptr;
    Mark(message.id, MessageMark::Waiting, false);
    // With 3 and 7 waiting, message 5 goes between them; the highest id goes to the end.
    const auto place = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [&](const Message& m) { return m.id > message.id; });
    m_waiting.insert(place, std::move(message));
}

qint64 Outbox::WaitingBytes() const {
    return std::accumulate(m_waiting.begin(), m_waiting.end(), qint64{0},
                           [](qint64 sum, const Message& m) { return sum + m.text.size() + 1; });
}

void Outbox::Mark(OwnMessageId id, MessageMark mark, bool sentAgain) {
    m_marks.push_back({id, mark, sentAgain});
    if (!m_marking.isActive()) m_marking.start(0);
}

void Outbox::ApplyMarks() {
    // The cap returns control to the event loop between batches; the zero-interval timer repeats
    // until the queue is empty.
    for (int applied = 0; applied < kMarksPerTurn && !m_marks.empty(); ++applied) {
        const PendingMark& pending = m_marks.front();
        m_window.MarkMessage(pending.id, pending.mark, pending.sentAgain);
        m_marks.pop_front();
    }
    if (m_marks.empty()) m_marking.stop();
}
