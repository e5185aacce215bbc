#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;
struct nlmsghdr;

// The kernel's own reports of this machine's network (rtnetlink): a link
// that comes up, an IPv4 address that is added or removed. The toolkit's
// QNetworkInformation tells of reachability only (through NetworkManager or
// GLib), not of an address that changes on a link that stays up, nor of a
// network without a default route. Without a netlink socket nothing is
// reported.
class NetworkChanges : public QObject {
    Q_OBJECT

  public:
    explicit NetworkChanges(QObject* parent = nullptr);
    ~NetworkChanges() override;

  signals:
    // A link came up, or an IPv4 address was added: peers may be reached
    // that could not be before.
    void Changed();
    // This machine no longer has the IPv4 address: nothing reaches a
    // connection from it any more.
    void AddressRemoved(const QString& address);

  private:
    void AskForLinks();
    void Read();
    void Handle(const nlmsghdr& message);
    void LinkReported(const nlmsghdr& message);

    int m_socket = -1;
    unsigned m_portId = 0;
    QSocketNotifier* m_notifier = nullptr;
    // The links that are up and running, by index, so that a report of a
    // link that was running already (its settings changed) changes nothing.
    QSet<int> m_runningLinks;
};
