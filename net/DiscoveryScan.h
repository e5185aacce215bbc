#pragma once

#include <QString>
#include <optional>

class ContactList;

// The one-shot discovery: a non-blocking connect to the configured port at
// every host number of the range but the own one. A peer counts as found
// when its listening socket accepts; each connect's outcome arrives later at
// its connection, which the contact list keeps and whose failures it
// reports.
class DiscoveryScan {
  public:
    // Host numbers outside these bounds are skipped: their text would not
    // fit the three characters a host number has.
    static constexpr int kLowestHostNumber = -99;
    static constexpr int kHighestHostNumber = 999;

    // The configured port at host numbers first to last of the subnet prefix.
    struct Range {
        QString subnet;
        int firstHost;
        int lastHost;
        int port;
    };

    explicit DiscoveryScan(ContactList& contacts);

    // False when the scan stopped because no socket could be made; the
    // connects started before go on.
    bool Run(const Range& range, const QString& bindAddress, std::optional<int> ownHostNumber);

  private:
    bool StartConnect(const Range& range, const QString& bindAddress, int hostNumber);

    ContactList& m_contacts;
};
