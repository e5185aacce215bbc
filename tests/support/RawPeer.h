#pragma once

#include <string>

#include "ui/ContactWindow.h"

class Connection;

// A listed connection of a contact window whose far end is a plain socket
// that the test drives byte by byte.
class RawPeer {
  public:
    // Connects a new connection of contacts to a plain listener on a loopback
    // address, which becomes the connection's peer address, and waits until
    // the contact window has listed it.
    explicit RawPeer(ContactWindow& contacts, const char* address = "127.0.0.1");
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    ::Connection* Connection() const { return m_connection; }
    bool Write(const std::string& bytes);
    // Runs the event loop until the connection has read every byte written
    // so far: the peer's queue holds nothing unacknowledged and the
    // connection's holds nothing unread. False when the guard time ended.
    bool WaitUntilRead();
    // Reads until at least `expected` bytes have come or the guard time ends.
    std::string Read(size_t expected);
    void Close();
    // Closes with a reset instead of an orderly close.
    void Reset();
    void SetReceiveBuffer(int bytes);

  private:
    ::Connection* m_connection = nullptr;
    int m_listener = -1;
    int m_peer = -1;
};
