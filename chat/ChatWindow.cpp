#include "chat/ChatWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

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
      m_transcript(new Transcript(this)),
      m_message(new QLineEdit(this)),
      m_send(new QPushButton(tr("Send"), this)),
      m_placeOver(placeOver),
      m_placement(new WindowPlacement(*this, std::move(takenFrames))) {
    setWindowTitle(peerAddress);
    m_message->setValidator(new Utf8LimitValidator(kMaxMessageBytes, QString(), m_message));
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
    connect(m_send, &QPushButton::clicked, this, &ChatWindow::Send);
    const QFontMetrics metrics = fontMetrics();
    resize(kColumns * metrics.averageCharWidth(), kLines * metrics.height());
    m_message->setFocus();
}

void ChatWindow::Open(bool activate) {
    m_placement->Place(m_placeOver);
    if (!activate) {
        ShowWithoutActivating(this);
        return;
    }
    show();
    raise();
    activateWindow();
}

void ChatWindow::SetLinked(bool linked) {
    m_send->setEnabled(linked);
}

// A click on Send gives the button the keyboard; it goes back to the box, so
// that the next letters are typed there instead of lost, and Space does not
// press Send again.
void ChatWindow::Send() {
    m_message->setFocus(Qt::OtherFocusReason);
    emit SendRequested(m_message->text().toStdString());
}

void ChatWindow::ShowPeerMessages(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        m_transcript->AddEntry(PeerAddress(), Transcript::Side::Peer, message);
    }
    m_transcript->ScrollToEnd();
    if (!isActiveWindow()) QApplication::alert(this);
    for (const std::string& message : messages) emit EntryShown(message.size(), true);
}

void ChatWindow::ShowSent(const std::string& message, const QString& ownName) {
    m_transcript->AddEntry(ownName, Transcript::Side::Own, message);
    m_transcript->ScrollToEnd();
    m_message->clear();
    emit EntryShown(message.size(), true);
}

void ChatWindow::ShowSendRefused(int unreadMegabytes) {
    const QString notice = QStringLiteral(
                               "Not sent: %1 has not read the last %2 MB sent to it. "
                               "The message stays in the box.")
                               .arg(PeerAddress())
                               .arg(unreadMegabytes);
    m_transcript->AddNotice(notice);
    m_transcript->ScrollToEnd();
    emit EntryShown(static_cast<size_t>(notice.toUtf8().size()), false);
}

void ChatWindow::RemoveOldest(int messages, int paragraphs) {
    m_removedMessages += messages;
    m_transcript->ReplaceLeadingParagraphs(
        paragraphs,
        QStringLiteral("%1 earlier messages were removed to save memory.").arg(m_removedMessages));
}

void ChatWindow::reject() {
    hide();
    emit Closed();
}
