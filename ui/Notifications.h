#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>

class QDBusConnection;
class QDBusPendingCallWatcher;

// Desktop notifications of messages that wait unread, through the
// freedesktop notification service on the session bus. Each names the peer
// and shows the start of its newest message; one conversation has at most
// one notification on screen, which a newer message replaces. Whatever peers
// send, at most one call to the service is under way at a time and calls
// start at most once every kPace: a newer message of a conversation whose
// turn waits takes the place of the one before. Every call is asynchronous;
// without the service, or without a bus, nothing is shown and nothing else
// changes.
class Notifications : public QObject {
    Q_OBJECT

  public:
    static constexpr int kBodyCharacters = 120;
    static constexpr std::chrono::milliseconds kPace{500};

    explicit Notifications(const QDBusConnection& bus);
    ~Notifications() override;

    // A message from the peer waits unread.
    void Show(const QString& peerAddress, const QByteArray& text);
    // The peer's conversation was read or closed: its notification goes.
    void Withdraw(const QString& peerAddress);

    // What a notification shows of a message: its first kBodyCharacters
    // characters as valid text on one line, an ellipsis where it was cut,
    // and, for a service that reads markup, every markup character escaped.
    // Either way the forms that services turn into links ("scheme://",
    // "www.") are broken with an invisible word joiner.
    static QString Body(QByteArrayView text, bool markup);

  signals:
    // The user activated the notification of this conversation.
    void Activated(const QString& peerAddress);

  private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

  private:
    void SendNext();
    void AskCapabilities();
    void Notify(const QString& peerAddress, const QByteArray& text);
    void OnNotifyReply(QDBusPendingCallWatcher& call);
    void Close(uint id);

    std::unique_ptr<QDBusConnection> m_bus;
    // The newest text of each conversation whose turn waits, in turn order.
    std::map<QString, QByteArray> m_waiting;
    std::deque<QString> m_turns;
    // The notification on screen of each conversation.
    std::map<QString, uint> m_shown;
    // Whether a call is under way, and for which conversation a notification
    // is asked (none while the capabilities are asked); withdrawn meanwhile
    // or not.
    bool m_callUnderWay = false;
    QString m_calling;
    bool m_callWithdrawn = false;
    bool m_capabilitiesAsked = false;
    bool m_markup = true;
    QTimer m_pace;
};
