#pragma once

#include <optional>

#include "platform/Afx.h"

class IContactHub;

// The one-shot discovery: a non-blocking connect to the configured port at
// every host number of the range but the own one. A peer counts as found
// when its listening socket accepts; each connect's outcome arrives later at
// its connection.
class CDiscoveryScan {
  public:
    // Host numbers outside these bounds are skipped: their text would not
    // fit the three characters a host number has.
    static constexpr int kLowestHostNumber = -99;
    static constexpr int kHighestHostNumber = 999;

    // The configured port at host numbers first to last of the subnet prefix.
    struct Range {
        CString subnet;
        int firstHost;
        int lastHost;
        int port;
    };

    CDiscoveryScan(IContactHub& contacts, const Range& range, const CString& bindAddress,
                   std::optional<int> ownHostNumber);

    void Run();

  private:
    // FALSE when no further connect can be started.
    BOOL StartConnect(int hostNumber);

    IContactHub& m_contacts;
    Range m_range;
    CString m_strBindAddress;
    std::optional<int> m_ownHostNumber;
};
