#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "bench/net/Measure.h"

// A plain socket in a thread of its own: it connects from one loopback
// address to another and writes all its bytes at once, as fast as the
// kernel takes them, letting the kernel cut them. The connection stays open
// until the object goes.
class FloodPeer {
  public:
    FloodPeer(int ownHost, int targetHost, int port, std::string bytes);
    ~FloodPeer();
    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;

    // True once every byte was written or the writing failed.
    bool Finished() const { return m_finished.load(); }
    bool Failed() const { return m_failed.load(); }
    // Read these only once Finished() holds.
    Clock::time_point FirstByteSent() const { return m_firstByteSent; }
    Clock::time_point LastByteTaken() const { return m_lastByteTaken; }
    long Writes() const { return m_writes; }

  private:
    void Run(int ownHost, int targetHost, int port);
    bool Connect(int ownHost, int targetHost, int port);
    bool WriteAll();

    std::string m_bytes;
    int m_fd = -1;
    Clock::time_point m_firstByteSent;
    Clock::time_point m_lastByteTaken;
    long m_writes = 0;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
