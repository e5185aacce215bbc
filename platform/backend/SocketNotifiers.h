#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <chrono>
#include <memory>

#include "platform/AsyncSocket.h"

// The readiness wiring of one open CAsyncSocket: a read and a write notifier
// on its descriptor, translated into the socket's handlers according to the
// socket's state. It lives from Create (or Accept) to Close.
//
// Every handler call goes through Deliver and is the last thing its caller
// does: a handler may close or delete its socket, and with it this wiring.
// Events queued for later carry a weak reference to m_life, so they vanish
// with the wiring.
struct CAsyncSocket::Notifiers {
    enum class State { Bound, Listening, Connecting, Connected, Ended };

    Notifiers(CAsyncSocket& socket, int hSocket, long lEvent);
    ~Notifiers();
    Notifiers(const Notifiers&) = delete;
    Notifiers& operator=(const Notifiers&) = delete;

    void SetState(State state);
    State GetState() const { return m_state; }
    long Events() const { return m_events; }
    // Read or accept notifications again, after a Receive or an Accept.
    void WantRead();
    // One OnSend when the socket can take bytes again.
    void WantWrite();
    // A connect whose outcome the system knew at once: the socket is
    // connecting, and the outcome is delivered from the event loop without a
    // notifier.
    void QueueConnectResult(int nErrorCode);
    // Accept notifications stop for a while (out of descriptors).
    void PauseAccepting(std::chrono::milliseconds pause);

  private:
    void Enable(QPointer<QSocketNotifier>& notifier, bool enable, QSocketNotifier::Type type,
                void (Notifiers::*handler)());
    void EnableRead(bool enable);
    void EnableWrite(bool enable);
    void OnReadable();
    void OnWritable();
    void ReadConnected();
    void FinishConnect(int nErrorCode);
    void Deliver(long lEvent, void (CAsyncSocket::*handler)(int), int nErrorCode);

    CAsyncSocket& m_socket;
    int m_hSocket;
    long m_events;
    State m_state = State::Bound;
    // Made when first enabled; children of the application object, which
    // deletes them if it goes first.
    QPointer<QSocketNotifier> m_read;
    QPointer<QSocketNotifier> m_write;
    std::shared_ptr<char> m_life = std::make_shared<char>();
};
