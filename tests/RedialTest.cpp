#include <gtest/gtest.h>

#include <QString>

#include "net/ContactList.h"
#include "net/Redial.h"

namespace {

QString LoopbackAddress(int index) {
    return QStringLiteral("127.1.%1.%2").arg(index / 250).arg(index % 250 + 1);
}

// However many peers are lost, no more addresses than one range can hold are
// dialled; an address is dialled once however often it is lost, and no more
// once it is found. The event loop does not run, so nothing is dialled yet.
TEST(RedialTest, DialsAtMostARangeOfAddressesEachOnce) {
    ContactList contacts;
    Redial redial(contacts);
    redial.SetTarget(9, QStringLiteral("127.0.0.1"));
    for (int i = 0; i < Redial::kMaxAddresses + 100; ++i) redial.PeerLost(LoopbackAddress(i));
    EXPECT_EQ(redial.DialledAddresses(), Redial::kMaxAddresses);

    redial.PeerFound(LoopbackAddress(0));
    EXPECT_EQ(redial.DialledAddresses(), Redial::kMaxAddresses - 1);
    redial.PeerLost(LoopbackAddress(1));
    EXPECT_EQ(redial.DialledAddresses(), Redial::kMaxAddresses - 1) << "an address is dialled once";
    redial.PeerLost(LoopbackAddress(0));
    EXPECT_EQ(redial.DialledAddresses(), Redial::kMaxAddresses);
}

}  // namespace
