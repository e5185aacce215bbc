#include "chat/ChatWindows.h"

#include <algorithm>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"

ChatWindows::ChatWindows(const QWidget* placeOver, size_t budgetBytes)
    : m_placeOver(placeOver), m_budget(budgetBytes) {}

ChatWindows::~ChatWindows() = default;

ChatWindow* ChatWindows::Find(const QString& peerAddress) const {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& window) {
        return window->PeerAddress() == peerAddress;
    });
    return found == m_windows.end() ? nullptr : found->get();
}

ChatWindow& ChatWindows::Add(const QString& peerAddress) {
    auto window = std::make_unique<ChatWindow>(
        peerAddress, m_placeOver, [this](const QWidget& placed) { return FramesBefore(placed); });
    ChatWindow& added = *window;
    connect(&added, &ChatWindow::EntryShown, this, &ChatWindows::Charge);
    connect(&added, &ChatWindow::UnreadChanged, this, &ChatWindows::UnreadChanged);
    connect(&added, &ChatWindow::MessagesUnread, this, &ChatWindows::MessagesUnread);
    connect(&added, &ChatWindow::Closed, this, &ChatWindows::WindowClosed);
    m_windows.push_back(std::move(window));
    ApplyTrim(m_budget.AddWindow(&added));
    return added;
}

// The window may be handling the event that closed it, so it goes once the
// event loop is back.
void ChatWindows::RemoveChat(ChatWindow& window) {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [&](const auto& held) { return held.get() == &window; });
    if (found == m_windows.end()) return;
    m_budget.Forget(&window);
    window.hide();
    window.disconnect(this);
    found->release()->deleteLater();
    m_windows.erase(found);
    if (window.HasUnread()) emit UnreadChanged(window.PeerAddress(), false);
}

int ChatWindows::UnreadCount() const {
    return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                          [](const auto& window) { return window->HasUnread(); }));
}

void ChatWindows::WindowClosed(const QString& peerAddress) {
    RemoveChat(*Find(peerAddress));
    emit Closed(peerAddress);
}

void ChatWindows::Charge(ChatWindow* window, size_t textBytes, bool message) {
    ApplyTrim(message ? m_budget.AddMessage(window, textBytes, Transcript::kEntryParagraphs)
                      : m_budget.AddNotice(window, textBytes));
}

void ChatWindows::ApplyTrim(const std::optional<TranscriptBudget::Trim>& trim) {
    if (!trim) return;
    for (const auto& held : m_windows) {
        if (held.get() == trim->transcript) held->RemoveOldest(trim->messages, trim->paragraphs);
    }
}

// A window gives way only to those opened before it: when the window manager
// frames several new ones in turn, the first keeps its spot and each later
// one moves on from those before it.
std::vector<QRect> ChatWindows::FramesBefore(const QWidget& window) const {
    std::vector<QRect> frames;
    for (const auto& held : m_windows) {
        if (held.get() == &window) break;
        frames.push_back(held->frameGeometry());
    }
    return frames;
}
