#pragma once

#include "platform/AsyncSocket.h"

// The system's descriptor behind a socket object, for the backend and for
// tests that set options on it or ask it what it holds.
class SocketInternals {
  public:
    static int Handle(const CAsyncSocket& socket) { return socket.m_hSocket; }
};
