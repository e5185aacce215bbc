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
    std::vector<CString> interfaces;
    const char* lookedUp;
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

const ChoiceCase kChoices[] = {
    {"InterfaceOnSubnet",
     "192.168.1.",
     {"127.0.0.1", "10.0.0.4", "192.168.1.5"},
     "127.0.1.1",
     "192.168.1.5"},
    {"LookupWhenNoInterfaceMatches",
     "172.16.0.",
     {"127.0.0.1", "10.0.0.4"},
     "10.9.9.9",
     "10.9.9.9"},
    {"LoopbackLookupReplaced", "172.16.0.", {"127.0.0.1", "10.0.0.4"}, "127.0.1.1", "10.0.0.4"},
    {"FailedLookupReplaced", "172.16.0.", {"127.0.0.1", "10.0.0.4"}, "", "10.0.0.4"},
    {"NothingButLoopback", "172.16.0.", {"127.0.0.1"}, "127.0.1.1", ""},
    {"LoopbackSubnetMatchesLoopbackInterface",
     "127.0.0.",
     {"127.0.0.1", "10.0.0.4"},
     "",
     "127.0.0.1"},
    {"WholePrefixMustMatch", "192.168.1.", {"192.168.10.5", "192.168.1.7"}, "", "192.168.1.7"},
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
