#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>

#include "chat/KeyboardGuard.h"
#include "chat/MessageComposer.h"
#include "chat/MessageMark.h"
#include "chat/OwnMessageMarks.h"
#include "chat/WindowPlacement.h"

class Transcript;

// The chat window: a transcript, a one-line message box and Send, for talking
// to one peer. Titled with the peer's address. It knows nothing of
// connections: it says that the user wants to send, and is told what came
// of it. Escape and the close box end the conversation. A main window, so
// that screen readers meet it as the frame it is to the desktop.
class ChatWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The longest message in UTF-8 bytes; with its NUL it fills the largest
    // message a peer takes.
    static constexpr int kMaxMessageBytes = 4095;

    // Opens centred over placeOver, the contact window, while that is shown,
    // and cascaded past the frames that takenFrames gives.
    ChatWindow(const QString& peerAddress, const QWidget* placeOver,
               WindowPlacement::TakenFrames takenFrames = {});

    const QString& PeerAddress() const { return m_peerAddress; }
    // Shows the window; a window opened by a message does not take the
    // keyboard from the one the user types in (where the window manager
    // gives it the keyboard anyway, it refuses keys until the user turns to
    // it).
    void Open(bool activate);
    // Send works with or without a connection; without one, the box and Send
    // tell a screen reader that the message goes once the peer is back.
    void SetLinked(bool linked);
    // Shows, raises and activates the window, whose messages are then read.
    void BringForward();
    // Shows the window again, as its contact window comes back, without
    // taking the keyboard: what waits in it stays unread until the user
    // turns to it.
    void ShowAgain();
    // The window waits, not shown, for the user to turn to it; screen
    // readers find it among the program's windows, as they find one hidden.
    void KeepOutOfSight();
    // Messages that arrived while the window was hidden or not the active
    // window wait unread until the user turns to it.
    bool HasUnread() const { return m_unread; }

    // Every message becomes one entry; the messages of one read scroll once,
    // and a window that is not active asks for attention.
    void ShowPeerMessages(const QList<QByteArray>& messages);
    // The message in the box was sent: it becomes an entry, without a mark
    // yet, and the box empties.
    OwnMessageId ShowSent(const QString& message, const QString& ownName);
    // Changes what the entry of an own message says of its delivery; nothing
    // once the entry was taken out. The view stays where the user had it, and
    // the window neither waits unread nor asks for attention.
    void MarkMessage(OwnMessageId id, MessageMark mark, bool sentAgain = false);
    // Notices that the peer's computer went away, and came back.
    void ShowPeerLeft();
    void ShowPeerBack();
    // The message in the box could not be sent: it stays, with a notice why.
    void ShowSendRefused(int unreadMegabytes);
    // Takes the oldest entries out; the first line says how many have gone.
    void RemoveOldest(int messages, int paragraphs);

    Transcript& TranscriptView() const { return *m_transcript; }
    QLineEdit& MessageBox() const { return m_composer->MessageBox(); }
    QPushButton& SendButton() const { return m_composer->SendButton(); }

  signals:
    void SendRequested(const QString& peerAddress, const QString& message);
    // An entry or notice of textBytes was added to the transcript.
    void EntryShown(ChatWindow* window, size_t textBytes, bool message);
    // The user closed the window.
    void Closed(const QString& peerAddress);
    // Messages began to wait unread, or the user turned to them.
    void UnreadChanged(const QString& peerAddress, bool unread);
    // Messages arrived unread; the newest of them.
    void MessagesUnread(const QString& peerAddress, const QByteArray& newest);

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowKeysRefused(bool refused);
    bool IsBeingRead() const;
    void SetUnread(bool unread);
    void ShowNotice(const QString& notice);

    QString m_peerAddress;
    Transcript* m_transcript;
    OwnMessageMarks m_marks;
    MessageComposer* m_composer;
    const QWidget* m_placeOver;
    WindowPlacement* m_placement;
    KeyboardGuard* m_keyboardGuard;
    int m_removedMessages = 0;
    bool m_unread = false;
};
