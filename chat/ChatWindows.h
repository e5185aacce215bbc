#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "chat/TranscriptBudget.h"

class ChatWindow;
class QWidget;

// The open chat windows, oldest first, one for each peer address they were
// opened for, so
// that a conversation survives a dropped connection and goes on when the
// peer returns. They own the windows, and hold all their transcripts
// together within one memory budget.
class ChatWindows : public QObject {
    Q_OBJECT

  public:
    // New windows open over placeOver, each cascaded past the others; their
    // transcripts hold at most budgetBytes together.
    explicit ChatWindows(const QWidget* placeOver,
                         size_t budgetBytes = TranscriptBudget::kDefaultBudgetBytes);
    ~ChatWindows() override;

    ChatWindow* Find(const QString& peerAddress) const;
    // The window opened first of those still open; null when none is.
    ChatWindow* Oldest() const { return m_windows.empty() ? nullptr : m_windows.front().get(); }
    // A new window for the address, not yet shown.
    ChatWindow& Add(const QString& peerAddress);
    // Takes a window out and destroys it once the event loop is back.
    void RemoveChat(ChatWindow& window);

    const std::vector<std::unique_ptr<ChatWindow>>& Windows() const { return m_windows; }
    // How many of the open windows hold messages that wait unread.
    int UnreadCount() const;
    const TranscriptBudget& Budget() const { return m_budget; }

  signals:
    // The user closed the window of this address.
    void Closed(const QString& peerAddress);
    // The window of this address began to hold unread messages, or holds
    // none any more (read, or closed).
    void UnreadChanged(const QString& peerAddress, bool unread);
    // Messages arrived unread in the window of this address; the newest.
    void MessagesUnread(const QString& peerAddress, const QByteArray& newest);

  private:
    void WindowClosed(const QString& peerAddress);
    void Charge(ChatWindow* window, size_t textBytes, bool message);
    void ApplyTrim(const std::optional<TranscriptBudget::Trim>& trim);
    // The frames of the open windows opened before `window`.
    std::vector<QRect> FramesBefore(const QWidget& window) const;

    const QWidget* m_placeOver;
    std::vector<std::unique_ptr<ChatWindow>> m_windows;
    TranscriptBudget m_budget;
};
