#pragma once

#include <vector>

#include "bench/net/Measure.h"

class ChatWindow;
class ContactWindow;

// Follows a flood through the message sound, which the program asks for once
// per read after the read's entries are in the transcript: how many messages
// the transcript shows, and when each read's entries were in.
class FloodWatch {
  public:
    explicit FloodWatch(ContactWindow& contacts);
    ~FloodWatch();
    FloodWatch(const FloodWatch&) = delete;
    FloodWatch& operator=(const FloodWatch&) = delete;

    int MessagesShown() const { return m_shown; }
    long Reads() const { return static_cast<long>(m_reads.size()); }
    Clock::time_point LastShownAt() const;
    // Messages shown per second from the read that passed `from` messages (the
    // flood's start for 0) to the read that passed `to`.
    double RateBetween(int from, int to, Clock::time_point start) const;
    // The flood's chat window, the first one that opened.
    ChatWindow& Chat() const;

  private:
    struct Read {
        int shown;
        Clock::time_point at;
    };
    void Shown();
    const Read& FirstReadShowing(int messages) const;

    ContactWindow& m_contacts;
    int m_shown = 0;
    std::vector<Read> m_reads;
};
