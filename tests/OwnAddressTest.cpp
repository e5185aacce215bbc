#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "net/OwnAddress.h"

namespace {

struct ChoiceCase {
    const char* name;
    const char* prefix;
    std::vector<CLocalAddress> interfaces;
    CLocalAddress lookedUp;
    const char* expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnAddressChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(OwnAddressChoiceTest, PrefersTheInterfaceOnTheScannedSubnet) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(COwnAddress::Choose(c.prefix, c.interfaces, c.lookedUp), c.expected);
}

const CLocalAddress kLoopback{"127.0.0.1", true};
const CLocalAddress kDebianHostName{"127.0.1.1", true};
const CLocalAddress kOther{"10.0.0.4", false};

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

INSTANTIATE_TEST_SUITE_P(Choices, OwnAddressChoiceTest, testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnAddressTest, HostNumberIsTheNumberAfterTheLastDot) {
    EXPECT_EQ(COwnAddress::HostNumber("192.168.1.5"), 5);
    EXPECT_EQ(COwnAddress::HostNumber("10.0.0.254"), 254);
    EXPECT_EQ(COwnAddress::HostNumber("7"), 7);
    EXPECT_EQ(COwnAddress::HostNumber("host."), 0);
    EXPECT_EQ(COwnAddress::HostNumber(""), std::nullopt);
}

}  // namespace
