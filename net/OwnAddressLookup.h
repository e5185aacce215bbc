#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "net/OwnAddress.h"

class QHostInfo;

// Finds this machine's own address for a subnet prefix (OwnAddress::Choose)
// without blocking: the host name is looked up beside the event loop, and
// only when no interface is on the subnet, as the lookup may wait on a name
// server.
class OwnAddressLookup : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Found follows from the event loop. The interfaces are read now.
    void Start(const QString& subnetPrefix);

  signals:
    // The own address; empty when there is none.
    void Found(const QString& address);

  private:
    void OnLookedUp(const QHostInfo& lookup);

    QString m_subnetPrefix;
    std::vector<OwnAddress::LocalAddress> m_interfaces;
};
