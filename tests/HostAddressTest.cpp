#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/HostAddress.h"

namespace {

struct LookupCase {
    const char* host;
    const char* expected;
};

TEST(HostAddress, LookupGivesTheFirstIPv4AddressOrNothing) {
    const LookupCase cases[] = {
        {"localhost", "127.0.0.1"},
        {"127.0.0.5", "127.0.0.5"},
        // A label longer than 63 characters fails without asking a name server.
        {"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.invalid", ""},
        {"", ""},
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

TEST(HostAddress, HostNameIsTheSystemsName) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_EQ(AfxGetHostName(), std::string(name));
    EXPECT_FALSE(AfxGetHostName().empty());
}

}  // namespace
