#include "chat/MessageComposer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "chat/CutNotice.h"
#include "chat/Utf8LimitValidator.h"

namespace {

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

MessageComposer::MessageComposer(const QString& peerAddress, int maxMessageBytes, QWidget* parent)
    : QWidget(parent),
      m_peerAddress(peerAddress),
      m_message(new QLineEdit(this)),
      m_send(new QPushButton(QStringLiteral("Send"), this)) {
    m_message->setAccessibleName(QStringLiteral("Message"));
    auto* limit = new Utf8LimitValidator(maxMessageBytes, QString(), m_message);
    m_message->setValidator(limit);
    // Send is the window's default button: Enter in the box presses it, and
    // screen readers say so.
    m_send->setDefault(true);
    // The box never gets narrower than Send, so that what is typed stays readable.
    m_message->setMinimumWidth(m_send->sizeHint().width());
    m_message->installEventFilter(new RepaintOnceMoreWhenResized(m_message));
    auto* row = new QHBoxLayout;
    row->addWidget(m_message);
    row->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addLayout(row);
    layout->addWidget(new CutNotice(*m_message, *limit, this));
    DescribeSending(true);
    connect(m_send, &QPushButton::clicked, this, &MessageComposer::Send);
}

void MessageComposer::DescribeSending(bool linked) {
    m_linked = linked;
    if (m_refusingKeys) return;
    const QString when = linked ? QString() : QStringLiteral(" once it is back");
    m_message->setAccessibleDescription(
        QStringLiteral("Enter sends the message to %1%2").arg(m_peerAddress, when));
    m_send->setAccessibleDescription(
        QStringLiteral("Sends the message to %1%2").arg(m_peerAddress, when));
}

// The box stays editable to the toolkit, which would otherwise tell a screen
// reader that it is editable and read-only at once; the keys are held back
// before they reach it.
void MessageComposer::ShowKeysRefused(bool refused) {
    m_refusingKeys = refused;
    m_message->setPlaceholderText(
        refused ? QStringLiteral("Click here to write to %1").arg(m_peerAddress) : QString());
    if (!refused) {
        m_message->setAccessibleName(QStringLiteral("Message"));
        DescribeSending(m_linked);
        return;
    }
    m_message->setAccessibleName(QStringLiteral("Message, keys held back"));
    m_message->setAccessibleDescription(
        QStringLiteral("This window opened by itself while you were typing elsewhere, so it "
                       "takes no keys yet: click here, or switch to another window and back to "
                       "this one, to write to %1")
            .arg(m_peerAddress));
}

// Setting the text, unlike clearing it, also empties the undo history,
// which would otherwise keep a copy of every message sent.
void MessageComposer::Clear() {
    m_message->setText(QString());
}

// A click on Send gives the button the keyboard; it goes back to the box, so
// that the next letters are typed there instead of lost, and Space does not
// press Send again.
void MessageComposer::Send() {
    m_message->setFocus(Qt::OtherFocusReason);
    emit SendRequested(m_message->text());
}
