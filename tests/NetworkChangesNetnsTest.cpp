#include <gtest/gtest.h>

#include <QStringList>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "net/NetworkChanges.h"
#include "tests/support/EventLoop.h"

// Runs in a network namespace of its own (see tests/CMakeLists.txt), whose
// loopback link the cases change with ip(8).

namespace {

struct ChangeCase {
    const char* name;
    // Done before the watch begins.
    std::vector<std::string> before;
    std::vector<std::string> change;
    int changes;
    QStringList removed;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

void Ip(const std::string& arguments) {
    ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << arguments;
}

// An address that is there before each case, whose removal after the change
// marks the end of what the change reported: the kernel's reports come in
// order.
constexpr const char* kMark = "127.0.0.99";

class NetworkChangesTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(NetworkChangesTest, ReportsWhatMayLetPeersBeFound) {
    const ChangeCase& c = GetParam();
    Ip(std::string("addr add ") + kMark + "/8 dev lo");
    for (const std::string& command : c.before) Ip(command);
    NetworkChanges network;
    int changes = 0;
    QStringList removed;
    QObject::connect(&network, &NetworkChanges::Changed, [&] { ++changes; });
    QObject::connect(&network, &NetworkChanges::AddressRemoved,
                     [&](const QString& address) { removed.append(address); });
    for (const std::string& command : c.change) Ip(command);
    Ip(std::string("addr del ") + kMark + "/8 dev lo");
    ASSERT_TRUE(RunEventsUntil([&] { return removed.contains(QLatin1String(kMark)); }));
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(removed, c.removed + QStringList{QLatin1String(kMark)});
}

const ChangeCase kCases[] = {
    {"AddressAdded", {}, {"addr add 127.0.0.5/8 dev lo"}, 1, {}},
    {"AddressRemoved",
     {"addr add 127.0.0.5/8 dev lo"},
     {"addr del 127.0.0.5/8 dev lo"},
     0,
     {"127.0.0.5"}},
    {"LinkComesUp", {"link set lo down"}, {"link set lo up"}, 1, {}},
    {"LinkComesUpTwice",
     {"link set lo down"},
     {"link set lo up", "link set lo down", "link set lo up"},
     2,
     {}},
    {"LinkGoesDown", {}, {"link set lo down"}, 0, {}},
    // A report of a link that ran before the watch began, and still runs.
    {"RunningLinkChangesASetting", {}, {"link set lo mtu 1500"}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Changes, NetworkChangesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
