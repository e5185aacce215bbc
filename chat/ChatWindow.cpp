#include "chat/ChatWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "chat/CutNotice.h"
#include "chat/Transcript.h"
#include "chat/Utf8LimitValidator.h"

namespace {

// The first size, in average characters and lines of the dialog font.
constexpr int kColumns = 83;
constexpr int kLines = 17;

// The toolkit reads the attribute when it creates the native window, and the
// window's property when it maps it: both are set for this show alone, so
// that a later plain show activates again.
void ShowWithoutActivating(QWidget* window) {
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->winId();
    QWindow* handle = window->windowHandle();
    if (handle != nullptr) handle->setProperty("_q_showWithoutActivating", true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (handle != nullptr) handle->setProperty("_q_showWithoutActivating", {});
}

// The window is named as well as titled: the toolkit would name a minimised
// window by its icon text, which is empty.
void NameForScreenReaders(ChatWindow& window, const QString& peerAddress) {
    window.setAccessibleName(peerAddress);
    window.setAccessibleDescription(QStringLiteral("Chat with %1").arg(peerAddress));
    window.TranscriptView().setAccessibleName(
        QStringLiteral("Conversation with %1").arg(peerAddress));
    window.TranscriptView().setAccessibleDescription(
        QStringLiteral("The messages sent and received, the newest last"));
    window.MessageBox().setAccessibleName(QStringLiteral("Message"));
}

void DescribeKeysRefused(ChatWindow& window) {
    window.MessageBox().setAccessibleName(QStringLiteral("Message, keys held back"));
    window.MessageBox().setAccessibleDescription(
        QStringLiteral("This window opened by itself while you were typing elsewhere, so it "
                       "takes no keys yet: click here, or switch to another window and back to "
                       "this one, to write to %1")
            .arg(window.PeerAddress()));
}

// Without a connection a message waits to go until the peer is back.
void DescribeSending(ChatWindow& window, bool linked) {
    const QString when = linked ? QString() : QStringLiteral(" once it is back");
    window.MessageBox().setAccessibleDescription(
        QStringLiteral("Enter sends the message to %1%2").arg(window.PeerAddress(), when));
    window.SendButton().setAccessibleDescription(
        QStringLiteral("Sends the message to %1%2").arg(window.PeerAddress(), when));
}

// The message box works out where its text stands from where it stood at
// its last paint. Right-to-left text that fitted a wide box stands aligned
// right, at an offset that the box, once narrower than the text, takes for a
// scroll: it shows the letter at the cursor and nothing else, until Home or
// End moves the cursor. The paint after that sets the offset anew from the
// cursor, so the first paint at a new size is followed by one more.
class RepaintOnceMoreWhenResized : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) m_resized = true;
        if (event->type() == QEvent::Paint && std::exchange(m_resized, false)) {
            static_cast<QWidget*>(watched)->update();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_resized = false;
};

}  // namespace

ChatWindow::ChatWindow(const QString& peerAddress, const QWidget* placeOver,
                       WindowPlacement::TakenFrames takenFrames)
    : QDialog(nullptr, Qt::Window),
      m_peerAddress(peerAddress),
      m_transcript(new Transcript(this)),
      m_marks(*m_transcript, peerAddress),
      m_message(new QLineEdit(this)),
      m_send(new QPushButton(QStringLiteral("Send"), this)),
      m_placeOver(placeOver),
      m_placement(new WindowPlacement(*this, std::move(takenFrames))),
      m_keyboardGuard(new KeyboardGuard(*this, KeyboardGuard::ForThisPlatform())) {
    setWindowTitle(peerAddress);
    NameForScreenReaders(*this, peerAddress);
    DescribeSending(*this, true);
    auto* limit = new Utf8LimitValidator(kMaxMessageBytes, QString(), m_message);
    m_message->setValidator(limit);
    m_send->setDefault(true);
    // The box never gets narrower than Send, so that what is typed stays readable.
    m_message->setMinimumWidth(m_send->sizeHint().width());
    m_message->installEventFilter(new RepaintOnceMoreWhenResized(m_message));
    auto* row = new QHBoxLayout;
    row->addWidget(m_message);
    row->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_transcript);
    layout->addLayout(row);
    layout->addWidget(new CutNotice(*m_message, *limit, this));
    connect(m_send, &QPushButton::clicked, this, &ChatWindow::Send);
    connect(m_keyboardGuard, &KeyboardGuard::RefusingChanged, this, &ChatWindow::ShowKeysRefused);
    const QFontMetrics metrics = fontMetrics();
    resize(kColumns * metrics.averageCharWidth(), kLines * metrics.height());
    m_message->setFocus();
}

void ChatWindow::Open(bool activate) {
    m_placement->Place(m_placeOver);
    if (!activate) {
        m_keyboardGuard->OpeningByMessage();
        ShowWithoutActivating(this);
        return;
    }
    show();
    raise();
    activateWindow();
}

// The box says why it takes no keys, and how to make it take them, on the
// screen and to a screen reader; it stays editable to the toolkit, which
// would otherwise tell a screen reader that it is editable and read-only at
// once. Once the user has turned to the window, what waits in it is read.
void ChatWindow::ShowKeysRefused(bool refused) {
    m_message->setPlaceholderText(
        refused ? QStringLiteral("Click here to write to %1").arg(PeerAddress()) : QString());
    if (refused) {
        DescribeKeysRefused(*this);
    } else {
        m_message->setAccessibleName(QStringLiteral("Message"));
        DescribeSending(*this, m_linked);
    }
    if (IsBeingRead()) SetUnread(false);
}

void ChatWindow::SetLinked(bool linked) {
    m_linked = linked;
    if (!m_keyboardGuard->RefusesKeys()) DescribeSending(*this, linked);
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
    ShowWithoutActivating(this);
}

// The messages are read once the window is the active one while shown, and
// the user has turned to it: one that the window manager activated by itself
// still waits.
bool ChatWindow::IsBeingRead() const {
    return isVisible() && isActiveWindow() && !m_keyboardGuard->RefusesKeys();
}

void ChatWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && IsBeingRead()) SetUnread(false);
}

void ChatWindow::SetUnread(bool unread) {
    if (m_unread == unread) return;
    m_unread = unread;
    emit UnreadChanged(m_peerAddress, unread);
}

// A click on Send gives the button the keyboard; it goes back to the box, so
// that the next letters are typed there instead of lost, and Space does not
// press Send again.
void ChatWindow::Send() {
    m_message->setFocus(Qt::OtherFocusReason);
    emit SendRequested(m_peerAddress, m_message->text());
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
    // Setting the text, unlike clearing it, also empties the undo history,
    // which would otherwise keep a copy of every message sent.
    m_message->setText(QString());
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

void ChatWindow::reject() {
    hide();
    emit Closed(m_peerAddress);
}
