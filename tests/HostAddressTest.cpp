/*
 * Checks host lookup, the list of local IPv4 addresses and the host name against the running
 * system. The list is tested twice: loosely on whatever interfaces the machine has, then exactly
 * in a network namespace whose interfaces the test sets up itself. Where that setup is not
 * possible, the exact test is skipped and does not fail.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/HostAddress.h"
#include "tests/support/IsolatedNetwork.h"

// Found by argument-dependent lookup, so it lives beside CLocalAddress.
void PrintTo(const CLocalAddress& local, std::ostream* out) {
    *out << local.address << (local.loopback ? " (loopback)" : "");
}

namespace {

struct LookupCase {
    const char* host;
    CLocalAddress expected;
};

TEST(HostAddress, LookupGivesTheFirstIPv4AddressOrNothing) {
    const LookupCase cases[] = {
        {"localhost", {"127.0.0.1", true}},
        {"127.0.0.5", {"127.0.0.5", true}},
        {"198.51.100.7", {"198.51.100.7", false}},
        // A label longer than 63 characters fails without asking a name server.
        {"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.invalid", {}},
        {"", {}},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(AfxLookupHostIPv4(c.host), c.expected) << "host \"" << c.host << "\"";
    }
}

TEST(HostAddress, LocalAddressesIncludeLoopbackAndFlagIt) {
    std::vector<CLocalAddress> addresses = AfxGetLocalIPv4Addresses();
    bool sawLoopback = false;
    for (const CLocalAddress& local : addresses) {
        SCOPED_TRACE(local.address);
        in_addr parsed{};
        ASSERT_EQ(inet_pton(AF_INET, local.address.c_str(), &parsed), 1) << "not dotted IPv4";
        EXPECT_EQ(local.loopback, local.address.rfind("127.", 0) == 0);
        sawLoopback = sawLoopback || local.address == "127.0.0.1";
    }
    EXPECT_TRUE(sawLoopback);
}

// In a namespace of our own: loopback up, a pair of linked interfaces of
// which only the first is up.
TEST(HostAddress, LocalAddressesAreThoseOfInterfacesThatAreUpInOrder) {
    IsolatedNetwork network;
    if (!network.Inside()) GTEST_SKIP() << "no network namespace can be made here";
    int status = std::system(
        "ip link set lo up && ip link add kst0 type veth peer name kst1 && "
        "ip addr add 198.51.100.7/24 dev kst0 && ip addr add 198.51.100.9/24 dev kst1 && "
        "ip link set kst0 up");
    if (status != 0) GTEST_SKIP() << "the interfaces could not be set up with ip";
    std::vector<CLocalAddress> addresses = AfxGetLocalIPv4Addresses();
    // The addresses were read inside the namespace; the test leaves it before comparing, and stops
    // here if it cannot.
    ASSERT_TRUE(network.Leave());
    EXPECT_EQ(addresses,
              (std::vector<CLocalAddress>{{"127.0.0.1", true}, {"198.51.100.7", false}}));
}

TEST(HostAddress, HostNameIsTheSystemsName) {
    // Zero-filled, so a name shorter than the buffer is always terminated.
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_EQ(AfxGetHostName(), std::string(name));
    EXPECT_FALSE(AfxGetHostName().empty());
}

}  // namespace
