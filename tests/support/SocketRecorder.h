#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "net/CallThroughCopy.h"
#include "net/Socket.h"
#include "tests/support/EventLoop.h"

// A socket that records every event it gets, in order, with its error code.
// On readable it reads (readSize bytes per call) unless told not to; on
// acceptable it accepts into a new recorder kept in `accepted`. `react` runs
// last in every handler, so it may close or delete the recorder and its socket.
enum class SocketEvent { Accept, Connect, Receive, Send, Close };

struct RecordedEvent {
    SocketEvent event;
    std::error_code error;
    bool operator==(const RecordedEvent&) const = default;
};

inline void PrintTo(const RecordedEvent& record, std::ostream* out) {
    static const char* const names[] = {"Accept", "Connect", "Receive", "Send", "Close"};
    *out << names[static_cast<int>(record.event)] << "(" << record.error.value();
    if (record.error) *out << " " << record.error.message();
    *out << ")";
}

class SocketRecorder {
  public:
    SocketRecorder()
        : socket(Socket::Events{
              .acceptable = [this] { OnAcceptable(); },
              .connected = [this](std::error_code error) { Record(SocketEvent::Connect, error); },
              .readable = [this] { OnReadable(); },
              .writable = [this] { Record(SocketEvent::Send, {}); },
              .closed = [this](std::error_code error) { Record(SocketEvent::Close, error); },
          }) {}
    SocketRecorder(const SocketRecorder&) = delete;
    SocketRecorder& operator=(const SocketRecorder&) = delete;

    Socket socket;
    std::vector<RecordedEvent> events;
    std::string received;
    size_t readSize = 4096;
    bool readOnReceive = true;
    std::vector<std::unique_ptr<SocketRecorder>> accepted;
    // What the accepts that failed gave, in order.
    std::vector<std::error_code> acceptErrors;
    std::function<void(SocketRecorder&, SocketEvent)> react;

    int Count(SocketEvent event) const {
        int count = 0;
        for (const RecordedEvent& record : events) count += record.event == event ? 1 : 0;
        return count;
    }

    // Reads what is there now, as the readable handler does.
    std::ptrdiff_t ReadSome() {
        std::string buffer(readSize, '\0');
        const std::ptrdiff_t count = socket.Receive(buffer.data(), readSize);
        if (count > 0) received.append(buffer.data(), static_cast<size_t>(count));
        return count;
    }

  private:
    void OnAcceptable() {
        events.push_back({SocketEvent::Accept, {}});
        auto connection = std::make_unique<SocketRecorder>();
        if (const std::error_code error = socket.Accept(connection->socket)) {
            acceptErrors.push_back(error);
        } else {
            accepted.push_back(std::move(connection));
        }
        Finish(SocketEvent::Accept);
    }
    void OnReadable() {
        events.push_back({SocketEvent::Receive, {}});
        if (readOnReceive) ReadSome();
        Finish(SocketEvent::Receive);
    }
    void Record(SocketEvent event, std::error_code error) {
        events.push_back({event, error});
        Finish(event);
    }
    // Through a copy, as react may delete the recorder that holds it.
    void Finish(SocketEvent event) { CallThroughCopy(react, *this, event); }
};

// Makes `listener` listen on 127.0.0.1 at a port the system picks; returns the port.
inline std::uint16_t ListenOnLoopback(Socket& listener) {
    EXPECT_FALSE(listener.Open("127.0.0.1"));
    EXPECT_FALSE(listener.Listen(5));
    EXPECT_NE(listener.LocalPort(), 0);
    return listener.LocalPort();
}

// A loopback port where nobody listens: one the system handed out a moment ago.
inline std::uint16_t ClosedLoopbackPort() {
    Socket probe;
    return ListenOnLoopback(probe);
}

// A client connected to an accepted server end over loopback.
class ConnectedPair : public testing::Test {
  protected:
    void SetUp() override {
        const std::uint16_t port = ListenOnLoopback(listener.socket);
        ASSERT_FALSE(client.socket.Open());
        ASSERT_FALSE(client.socket.Connect("127.0.0.1", port));
        ASSERT_TRUE(RunEventsUntil([&] {
            return client.Count(SocketEvent::Connect) == 1 && listener.accepted.size() == 1;
        }));
        server = listener.accepted.front().get();
    }

    SocketRecorder listener;
    SocketRecorder client;
    SocketRecorder* server = nullptr;
};
