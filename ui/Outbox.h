#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>

#include "chat/ChatWindow.h"

class Connection;

// What the user sent to one peer, until the peer's computer has it. Each
// message is marked in the chat window: waiting, when its acknowledgement
// is late or it has no connection to go over; delivered, once TCP has
// acknowledged its last byte; not delivered, when it was lost twice. A
// message whose connection ended before its acknowledgement is sent again,
// once, as soon as the window has a connection again: the peer may then get
// it twice, where only the acknowledgement was lost on the way back, which
// is better than a message lost without a word. Messages that wait for a
// connection go out in the order they were written.
class Outbox : public QObject {
    Q_OBJECT

  public:
    // A message unacknowledged for this long is marked as waiting.
    static constexpr std::chrono::seconds kLateAfter{1};
    // Marks change a slice at a time, one slice a turn of the event loop, so
    // that a thousand messages acknowledged at once do not hold up the
    // user's typing.
    static constexpr int kMarksPerTurn = 4;

    explicit Outbox(ChatWindow& window, QObject* parent = nullptr);

    // The user sent the message in the box, over the connection or, when
    // there is none, to wait for one. False, and the message stays in the
    // box, when there is no room for it beside what waits already.
    bool Send(const QString& message, Connection* connection);
    // The window talks over the connection from now on: what waits for one
    // goes out over it, in order.
    void Linked(Connection& connection);
    // The connection ended: what it had not delivered waits to be sent again.
    void ConnectionGone(const Connection& connection);

  private:
    struct Message {
        OwnMessageId id = 0;
        QByteArray text;
        // How often the message went out: twice once its first connection
        // ended before it was acknowledged.
        int sends = 0;
        bool SentAgain() const { return sends > 1; }
        const Connection* connection = nullptr;
        qint64 end = 0;
        // When it went out last, and whether it was marked late since.
        std::chrono::steady_clock::time_point sentAt;
        bool late = false;
    };

    bool Put(Message& message, Connection& connection);
    void Acknowledged(Connection* connection, qint64 end);
    using Clock = std::chrono::steady_clock;

    void Track(Message message);
    void MarkLate();
    void Wait(Message message);
    qint64 WaitingBytes() const;
    void Mark(OwnMessageId id, MessageMark mark, bool sentAgain);
    void ApplyMarks();

    struct PendingMark {
        OwnMessageId id;
        MessageMark mark;
        bool sentAgain;
    };

    ChatWindow& m_window;
    std::deque<PendingMark> m_marks;
    QTimer m_marking;
    QTimer m_lateCheck;
    // Sent and not yet acknowledged, and waiting for a connection; both in
    // the order they were written.
    std::deque<Message> m_sent;
    std::deque<Message> m_waiting;
};
