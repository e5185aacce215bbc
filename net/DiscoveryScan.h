#pragma once

#include <QString>
#include <QStringList>

class ContactList;

// One pass of the discovery: a non-blocking connect to the configured port
// at every address of the range but this machine's own ones. A peer counts
// as found when its listening socket accepts; each connect's outcome arrives
// later at its connection, which the contact list keeps and whose failures
// it reports.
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

    // The first pass connects to every peer, also one that has connected
    // first, as two instances started together each find the other. A
    // rescan leaves out the addresses that have a connection, listed or
    // under way, so that it adds no second connection to a peer.
    enum class Pass { First, Rescan };

    explicit DiscoveryScan(ContactList& contacts);

    // False when the scan stopped because no socket could be made; the
    // connects started before go on.
    bool Run(const Range& range, const QString& bindAddress, const QStringList& ownAddresses,
             Pass pass);

  private:
    bool StartConnect(const QString& target, int port, const QString& bindAddress);

    ContactList& m_contacts;
};
