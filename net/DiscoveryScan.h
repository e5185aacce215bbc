#pragma once

#include <functional>
#include <optional>
#include <string>

class ContactList;

// The one-shot discovery: a non-blocking connect to the configured port at
// every host number of the range but the own one. A peer counts as found
// when its listening socket accepts; each connect's outcome arrives later at
// its connection, which the contact list keeps.
class DiscoveryScan {
  public:
    // Host numbers outside these bounds are skipped: their text would not
    // fit the three characters a host number has.
    static constexpr int kLowestHostNumber = -99;
    static constexpr int kHighestHostNumber = 999;

    // The configured port at host numbers first to last of the subnet prefix.
    struct Range {
        std::string subnet;
        int firstHost;
        int lastHost;
        int port;
    };

    enum class Failure {
        // No socket could be made: the scan stops.
        NoSocket,
        // One connect could not be started: the scan goes on.
        ConnectNotStarted,
    };

    DiscoveryScan(ContactList& contacts, std::function<void(Failure)> failed);

    void Run(const Range& range, const std::string& bindAddress, std::optional<int> ownHostNumber);

  private:
    // False when no further connect can be started.
    bool StartConnect(const Range& range, const std::string& bindAddress, int hostNumber);

    ContactList& m_contacts;
    std::function<void(Failure)> m_failed;
};
