/*
 * Runs one blocking client socket in a thread that the constructor starts: it connects, sends
 * everything and then sets m_finished. The times and the write count are plain fields, so other
 * threads may read them only after seeing that flag.
 */
#include "bench/flood/FloodPeer.h"

#include <sys/socket.h>
#include <unistd.h>

// m_thread is declared last, so every member that Run uses is initialised before the thread
// starts.
FloodPeer::FloodPeer(int ownHost, int targetHost, int port, std::string bytes)
    : m_bytes(std::move(bytes)), m_thread([=, this] { Run(ownHost, targetHost, port); }) {}

FloodPeer::~FloodPeer() {
    // The join comes before the close because the thread may still be using the descriptor.
    m_thread.join();
    if (m_fd >= 0) close(m_fd);
}

void FloodPeer::Run(int ownHost, int targetHost, int port) {
    if (!Connect(ownHost, targetHost, port) || !WriteAll()) m_failed = true;
    // Set after m_failed, so that whoever sees the end also sees the final outcome.
    m_finished = true;
}

bool FloodPeer::Connect(int ownHost, int targetHost, int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in own = LoopbackAddress(ownHost, 0);
    const sockaddr_in target = LoopbackAddress(targetHost, port);
    return m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) == 0 &&
           connect(m_fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

// Every write offers all that is left; the socket blocks until it has taken
// some of it.
bool FloodPeer::WriteAll() {
    m_firstByteSent = Clock::now();
    for (size_t done = 0; done < m_bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t written =
            send(m_fd, m_bytes.data() + done, m_bytes.size() - done, MSG_NOSIGNAL);
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
        ++m_writes;
    }
    m_lastByteTaken = Clock::now();
    return true;
}
