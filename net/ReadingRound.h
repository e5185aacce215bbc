#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Connection;

// The reading of every listed connection, shared fairly: the connections
// that have bytes waiting are read in turn, each at most its share, and one
// turn of the event loop reads at most kBytesPerTurn bytes and hands on at
// most kMessagesPerTurn messages in all; what is left is read in the next
// turn, after the events that came meanwhile, such as the user's keys. Each
// message handed on costs the windows far more than its reading, so the
// bound on messages is what keeps a turn short however many peers flood.
class ReadingRound : public QObject {
    Q_OBJECT

  public:
    // As many messages as one connection alone may complete in a turn, so
    // that a lone peer is read as fast as ever.
    static constexpr int kMessagesPerTurn = 512;
    // Bytes that complete no message yet are cheap, but they too are bounded.
    static constexpr qint64 kBytesPerTurn = qint64{64} << 10;

    explicit ReadingRound(QObject* parent = nullptr);

    // The connection has bytes waiting, or its end is known: it is read in
    // this turn or a later one, in the order they came.
    void Wait(Connection& connection);

  private:
    void ReadTurn();

    QList<QPointer<Connection>> m_waiting;
    QTimer m_nextTurn;
};
