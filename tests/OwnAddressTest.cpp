/*
 * Checks how the program arrives at its own address for a subnet prefix, from the pure choice up
 * to the signal that delivers the result. The choice runs over a table of made-up interfaces and
 * lookups, so it doesn't depend on the machine. Name lookup, interface listing and host name run
 * against the real system, and one test builds its own interfaces in a network namespace, skipping
 * itself where that can't be done.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <QHostInfo>
#include <QSignalSpy>

#include "net/OwnAddress.h"
#include "net/OwnAddressLookup.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IsolatedNetwork.h"

namespace OwnAddress {

// Found by argument-dependent lookup, so it lives beside LocalAddress.
void PrintTo(const LocalAddress& local, std::ostream* out) {
    *out << local.address.toStdString() << (local.loopback ? " (loopback)" : "");
}

}  // namespace OwnAddress

namespace {

using OwnAddress::LocalAddress;

struct ChoiceCase {
    const char* name;
    const char* prefix;
    std::vector<LocalAddress> interfaces;
    LocalAddress lookedUp;
    const char* expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnAddressChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// An interface whose address starts with the prefix wins, even a loopback one; next comes the
// looked-up address, unless it is empty or loopback; then an interface that is not loopback; and
// failing all of these, an empty string.
TEST_P(OwnAddressChoiceTest, PrefersTheInterfaceOnTheScannedSubnet) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(OwnAddress::Choose(c.prefix, c.interfaces, c.lookedUp), c.expected);
}

// The table below copies these three during start-up, and objects in one source file are
// initialised in order of definition, so they must stay above it.
const LocalAddress kLoopback{"127.0.0.1", true};
const LocalAddress kDebianHostName{"127.0.1.1", true};
const LocalAddress kOther{"10.0.0.4", false};

const ChoiceCase kChoices[] = {
    {"InterfaceOnSubnet",
     "192.168.1.",
     {kLoopback, kOther, {"192.168.1.5", false}},
     kDebianHostName,
     "192.168.1.5"},
    {"LookupWhenNoInterfaceMatches",
     "172.16.0.",
     {kLoopback, kOther},
     {"10.9.9.9", false},
     "10.9.9.9"},
    {"LoopbackLookupReplaced", "172.16.0.", {kLoopback, kOther}, kDebianHostName, "10.0.0.4"},
    {"FailedLookupReplaced", "172.16.0.", {kLoopback, kOther}, {}, "10.0.0.4"},
    {"NothingButLoopback", "172.16.0.", {kLoopback}, kDebianHostName, ""},
    {"LoopbackSubnetMatchesLoopbackInterface", "127.0.0.", {kLoopback, kOther}, {}, "127.0.0.1"},
    {"WholePrefixMustMatch",
     "192.168.1.",
     {{"192.168.10.5", false}, {"192.168.1.7", false}},
     {},
     "192.168.1.7"},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Choices, OwnAddressChoiceTest, testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
    const char* host;
    LocalAddress expected;
};

TEST(OwnAddressTest, LookupGivesTheFirstIPv4AddressOrNothing) {
    const LookupCase cases[] = {
        {"localhost", {"127.0.0.1", true}},
        {"127.0.0.5", {"127.0.0.5", true}},
        {"198.51.100.7", {"198.51.100.7", false}},
        // A label longer than 63 characters fails without asking a name server.
        {"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.invalid", {}},
        {"", {}},
    };
    for (const LookupCase& c : cases) {
        // fromName blocks until it has a result, so no event loop is needed here.
        EXPECT_EQ(OwnAddress::FirstIPv4(QHostInfo::fromName(c.host)), c.expected)
            << "host \"" << c.host << "\"";
    }
}

TEST(OwnAddressTest, InterfaceAddressesIncludeLoopbackAndFlagIt) {
    const std::vector<LocalAddress> addresses = OwnAddress::InterfaceAddresses();
    bool sawLoopback = false;
    for (const LocalAddress& local : addresses) {
        SCOPED_TRACE(local.address.toStdString());
        // Only a place for inet_pton to write; its return value of 1 is what proves the text is
        // dotted IPv4.
        in_addr parsed{};
        ASSERT_EQ(inet_pton(AF_INET, local.address.toLatin1().constData(), &parsed), 1)
            << "not dotted IPv4";
        EXPECT_EQ(local.loopback, local.address.startsWith("127."));
        sawLoopback = sawLoopback || local.address == "127.0.0.1";
    }
    EXPECT_TRUE(sawLoopback);
}

// In a namespace of our own: loopback up, a pair of linked interfaces of
// which only the first is up. The own address on a subnet is the interface's
// that is up there.
TEST(OwnAddressTest, InterfaceAddressesAreThoseOfInterfacesThatAreUpInOrder) {
    IsolatedNetwork network;
    if (!network.Inside()) GTEST_SKIP() << "no network namespace can be made here";
    const int status = std::system(
        "ip link set lo up && ip link add kst0 type veth peer name kst1 && "
        "ip addr add 198.51.100.7/24 dev kst0 && ip addr add 198.51.100.9/24 dev kst1 && "
        "ip link set kst0 up");
    if (status != 0) GTEST_SKIP() << "the interfaces could not be set up with ip";
    const std::vector<LocalAddress> addresses = OwnAddress::InterfaceAddresses();
    OwnAddressLookup onSubnet, onLoopback;
    // The spies are attached before Start, so a result can't slip past them.
    QSignalSpy subnetFound(&onSubnet, &OwnAddressLookup::Found);
    QSignalSpy loopbackFound(&onLoopback, &OwnAddressLookup::Found);
    onSubnet.Start("198.51.100.");
    onLoopback.Start("127.0.0.");
    // Both lookups were started inside the namespace, yet their results are awaited outside it.
    // Failing to leave ends the test, as the process would still be in the isolated network.
    ASSERT_TRUE(network.Leave());
    EXPECT_EQ(addresses, (std::vector<LocalAddress>{{"127.0.0.1", true}, {"198.51.100.7", false}}));
    ASSERT_TRUE(RunEventsUntil([&] { return !subnetFound.empty() && !loopbackFound.empty(); }));
    EXPECT_EQ(subnetFound.takeFirst().at(0).toString(), "198.51.100.7");
    EXPECT_EQ(loopbackFound.takeFirst().at(0).toString(), "127.0.0.1");
}

TEST(OwnAddressTest, HostNameIsTheSystemsName) {
    // Zero-filled, because gethostname need not terminate a name it has to cut short.
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_EQ(OwnAddress::HostName(), QString::fromLocal8Bit(name));
    EXPECT_FALSE(OwnAddress::HostName().isEmpty());
}

}  // namespace
