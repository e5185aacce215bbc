#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The one-line message box of a chat window and Send beside it. The box
// holds at most a message's bytes, with a line under it that says when
// something did not fit, and never gets narrower than Send; Enter
// in it presses Send, and a press of Send gives the keyboard back to the
// box. Screen readers are told where a message goes.
class MessageComposer : public QWidget {
    Q_OBJECT

  public:
    MessageComposer(const QString& peerAddress, int maxMessageBytes, QWidget* parent);

    // Without a connection, the box and Send say that the message goes once
    // the peer is back.
    void DescribeSending(bool linked);
    // While the window refuses keys, the box says so, on the screen and to
    // screen readers, and how to make it take them.
    void ShowKeysRefused(bool refused);
    // Empties the box and its undo history.
    void Clear();

    QLineEdit& MessageBox() const { return *m_message; }
    QPushButton& SendButton() const { return *m_send; }

  signals:
    void SendRequested(const QString& message);

  private:
    void Send();

    QString m_peerAddress;
    QLineEdit* m_message;
    QPushButton* m_send;
    bool m_linked = true;
    bool m_refusingKeys = false;
};
