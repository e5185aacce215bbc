#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

// Puts the calling thread into a network namespace of its own, where no
// interface is up until the test brings one up: a connect there fails before
// it returns, and no packet can leave the machine. Programs that the thread
// starts run there too; sockets made inside stay there after Leave.
class IsolatedNetwork {
  public:
    IsolatedNetwork() : m_home(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
        m_inside = m_home >= 0 && unshare(CLONE_NEWNET) == 0;
    }
    ~IsolatedNetwork() {
        Leave();
        if (m_home >= 0) close(m_home);
    }
    bool Inside() const { return m_inside; }
    bool Leave() {
        if (m_inside && setns(m_home, CLONE_NEWNET) == 0) m_inside = false;
        return !m_inside;
    }

  private:
    int m_home;
    bool m_inside = false;
};
