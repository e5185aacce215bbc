#include "chat/ChatWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "chat/PlainEnter.h"
#include "chat/Transcript.h"

namespace {

// The first size, in average characters and lines of the window's font.
constexpr int kColumns = 83;
constexpr int kLines = 17;

// The window is named as well as titled: the toolkit would name a minimised
// window by its icon text, which is empty.
void NameForScreenReaders(ChatWindow& window, const QString& peerAddress) {
    window.setAccessibleName(peerAddress);
    window.setAccessibleDescription(QStringLiteral("Chat with %1").arg(peerAddress));
    window.TranscriptView().setAccessibleName(
        QStringLiteral("Conversation with %1").arg(peerAddress));
    window.TranscriptView().setAccessibleDescription(
        QStringLiteral("The messages sent and received, the newest last"));
}

}  // namespace

ChatWindow::ChatWindow(const QString& peerAddress, const QWidget* placeOver,
                       WindowPlacement::TakenFrames takenFrames)
    : QMainWindow(nullptr),
      m_peerAddress(peerAddress),
      m_transcript(new Transcript(this)),
      m_marks(*m_transcript, peerAddress),
      m_composer(new MessageComposer(peerAddress, kMaxMessageBytes, this)),
      m_placeOver(placeOver),
      m_placement(new WindowPlacement(*this, std::move(takenFrames))),
      m_keyboardGuard(new KeyboardGuard(*this, KeyboardGuard::ForThisPlatform())) {
    setWindowTitle(peerAddress);
    NameForScreenReaders(*this, peerAddress);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(m_transcript);
    layout->addWidget(m_composer);
    setCentralWidget(content);
    connect(m_composer, &MessageComposer::SendRequested, this,
            [this](const QString& message) { emit SendRequested(m_peerAddress, message); });
    connect(m_keyboardGuard, &KeyboardGuard::RefusingChanged, this, &ChatWindow::ShowKeysRefused);
    const QFontMetrics metrics = fontMetrics();
    resize(kColumns * metrics.averageCharWidth(), kLines * metrics.height());
    MessageBox().setFocus();
}

void ChatWindow::Open(bool activate) {
    m_placement->Place(m_placeOver);
    if (!activate) {
        m_keyboardGuard->OpeningByMessage();
        m_keyboardGuard->ShowWithoutActivating();
        return;
    }
    show();
    raise();
    activateWindow();
}

// The box says why it takes no keys, and how to make it take them. Once the
// user has turned to the window, what waits in it is read.
void ChatWindow::ShowKeysRefused(bool refused) {
    m_composer->ShowKeysRefused(refused);
    if (IsBeingRead()) SetUnread(false);
}

void ChatWindow::SetLinked(bool linked) {
    m_composer->DescribeSending(linked);
}

// The user asked for this conversation (a notification, or its contact): it
// comes back from being minimised, and what waits in it is theirs to read now, and what they type
// is meant for it, even where the window manager keeps the keyboard away or gave it by itself.
void ChatWindow::BringForward() {
    m_keyboardGuard->UserTurnedTo();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    SetUnread(false);
}

void ChatWindow::ShowAgain() {
    m_keyboardGuard->ShowWithoutActivating();
}

// A window the toolkit has never made for the screen is not among those it
// tells screen readers of.
void ChatWindow::KeepOutOfSight() {
    winId();
}

// The messages are read once the window is the active one while shown, and
// the user has turned to it: one that the window manager activated by itself
// still waits.
bool ChatWindow::IsBeingRead() const {
    return isVisible() && isActiveWindow() && !m_keyboardGuard->RefusesKeys();
}

void ChatWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && IsBeingRead()) SetUnread(false);
}

void ChatWindow::SetUnread(bool unread) {
    if (m_unread == unread) return;
    m_unread = unread;
    emit UnreadChanged(m_peerAddress, unread);
}

void ChatWindow::ShowPeerMessages(const QList<QByteArray>& messages) {
    for (const QByteArray& message : messages) {
        m_transcript->AddEntry(PeerAddress(), Transcript::Side::Peer, message);
    }
    m_transcript->ScrollToEnd();
    for (const QByteArray& message : messages) {
        emit EntryShown(this, static_cast<size_t>(message.size()), true);
    }
    if (messages.empty() || IsBeingRead()) return;
    QApplication::alert(this);
    SetUnread(true);
    emit MessagesUnread(m_peerAddress, messages.back());
}

OwnMessageId ChatWindow::ShowSent(const QString& message, const QString& ownName) {
    const QByteArray bytes = message.toUtf8();
    const OwnMessageId id =
        m_marks.Add(m_transcript->AddEntry(ownName, Transcript::Side::Own, bytes));
    m_transcript->ScrollToEnd();
    m_composer->Clear();
    emit EntryShown(this, static_cast<size_t>(bytes.size()), true);
    return id;
}

void ChatWindow::MarkMessage(OwnMessageId id, MessageMark mark, bool sentAgain) {
    m_marks.Mark(id, mark, sentAgain);
}

void ChatWindow::ShowSendRefused(int unreadMegabytes) {
    ShowNotice(QStringLiteral("Not sent: %1 has not read the last %2 MB sent to it. "
                              "The message stays in the box.")
                   .arg(PeerAddress())
                   .arg(unreadMegabytes));
}

void ChatWindow::ShowPeerLeft() {
    ShowNotice(QStringLiteral("%1 left").arg(PeerAddress()));
}

void ChatWindow::ShowPeerBack() {
    ShowNotice(QStringLiteral("%1 is back").arg(PeerAddress()));
}

void ChatWindow::ShowNotice(const QString& notice) {
    m_transcript->AddNotice(notice);
    m_transcript->ScrollToEnd();
    emit EntryShown(this, static_cast<size_t>(notice.toUtf8().size()), false);
}

void ChatWindow::RemoveOldest(int messages, int paragraphs) {
    m_removedMessages += messages;
    m_transcript->ReplaceLeadingParagraphs(
        paragraphs,
        QStringLiteral("%1 earlier messages were removed to save memory.").arg(m_removedMessages));
    m_marks.ForgetTakenOut();
}

// The close box and Escape end the conversation; hiding the window, as a
// minimised contact window does, keeps it.
void ChatWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (isVisible()) emit Closed(m_peerAddress);
}

// Enter, from the box or anywhere else in the window, presses Send, the
// window's default button.
void ChatWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        close();
    } else if (IsPlainEnter(*event)) {
        SendButton().click();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}
