#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AsyncSocket.h"
#include "tests/support/EventLoop.h"

// A socket that records every event it gets, in order, with its error code.
// On OnReceive it reads (readSize bytes per call) unless told not to; on
// OnAccept it accepts into a new recorder kept in `accepted`. `react` runs
// last in every handler, so it may close or delete the socket.
enum class SocketEvent { Accept, Connect, Receive, Send, Close };

struct RecordedEvent {
    SocketEvent event;
    int error;
    bool operator==(const RecordedEvent&) const = default;
};

inline void PrintTo(const RecordedEvent& record, std::ostream* out) {
    static const char* const names[] = {"Accept", "Connect", "Receive", "Send", "Close"};
    *out << names[static_cast<int>(record.event)] << "(" << record.error << ")";
}

class SocketRecorder : public CAsyncSocket {
  public:
    std::vector<RecordedEvent> events;
    std::string received;
    int readSize = 4096;
    bool readOnReceive = true;
    std::vector<std::unique_ptr<SocketRecorder>> accepted;
    std::function<void(SocketRecorder&, SocketEvent)> react;

    int Count(SocketEvent event) const {
        int count = 0;
        for (const RecordedEvent& record : events) count += record.event == event ? 1 : 0;
        return count;
    }

    // Reads what is there now, as OnReceive would.
    int ReadSome() {
        std::string buffer(static_cast<size_t>(readSize), '\0');
        int count = Receive(buffer.data(), readSize);
        if (count > 0) received.append(buffer.data(), static_cast<size_t>(count));
        return count;
    }

  protected:
    void OnAccept(int error) override {
        events.push_back({SocketEvent::Accept, error});
        auto socket = std::make_unique<SocketRecorder>();
        if (Accept(*socket)) accepted.push_back(std::move(socket));
        Finish(SocketEvent::Accept);
    }
    void OnConnect(int error) override { Record(SocketEvent::Connect, error); }
    void OnReceive(int error) override {
        events.push_back({SocketEvent::Receive, error});
        if (readOnReceive) ReadSome();
        Finish(SocketEvent::Receive);
    }
    void OnSend(int error) override { Record(SocketEvent::Send, error); }
    void OnClose(int error) override { Record(SocketEvent::Close, error); }

  private:
    void Record(SocketEvent event, int error) {
        events.push_back({event, error});
        Finish(event);
    }
    void Finish(SocketEvent event) {
        if (react) react(*this, event);
    }
};

// Makes `listener` listen on 127.0.0.1 at a port the system picks; returns the port.
inline UINT ListenOnLoopback(CAsyncSocket& listener) {
    CString address;
    UINT port = 0;
    EXPECT_TRUE(listener.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    EXPECT_TRUE(listener.Listen(5));
    EXPECT_TRUE(listener.GetSockName(address, port));
    return port;
}

// A loopback port where nobody listens: one the system handed out a moment ago.
inline UINT ClosedLoopbackPort() {
    CAsyncSocket probe;
    return ListenOnLoopback(probe);
}

// A client connected to an accepted server end over loopback.
class ConnectedPair : public testing::Test {
  protected:
    void SetUp() override {
        UINT port = ListenOnLoopback(listener);
        ASSERT_TRUE(client.Create());
        ASSERT_FALSE(client.Connect("127.0.0.1", port));
        ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
        ASSERT_TRUE(RunEventsUntil([&] {
            return client.Count(SocketEvent::Connect) == 1 && listener.accepted.size() == 1;
        }));
        server = listener.accepted.front().get();
    }

    SocketRecorder listener;
    SocketRecorder client;
    SocketRecorder* server = nullptr;
};
