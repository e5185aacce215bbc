/*
 * Reports the own address through Found, either from the interfaces alone or after a host-name
 * lookup that ends in OnLookedUp.
 */
#include "net/OwnAddressLookup.h"

#include <QHostInfo>

void OwnAddressLookup::Start(const QString& subnetPrefix) {
    m_subnetPrefix = subnetPrefix;
    m_interfaces = OwnAddress::InterfaceAddresses();
    if (const OwnAddress::LocalAddress* onSubnet =
            OwnAddress::OnSubnet(subnetPrefix, m_interfaces)) {
        // Queued, so that Found never fires inside Start; the address is copied because another
        // Start replaces m_interfaces.
        QMetaObject::invokeMethod(
            this, [this, address = onSubnet->address] { emit Found(address); },
            Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(OwnAddress::HostName(), this, &OwnAddressLookup::OnLookedUp);
}

void OwnAddressLookup::OnLookedUp(const QHostInfo& lookup) {
    emit Found(OwnAddress::Choose(m_subnetPrefix, m_interfaces, OwnAddress::FirstIPv4(lookup)));
}
