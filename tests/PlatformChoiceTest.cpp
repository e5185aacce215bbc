/*
 * Checks, one table row at a time, when the program asks for X11 ahead of Wayland and when it
 * leaves the choice of platform alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/PlatformChoice.h"

namespace {

struct PlatformCase {
    const char* what;
    PlatformEnvironment environment;
    // No value means that no preference is expressed, which is different from an empty list.
    std::optional<std::string> platforms;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.what;
}

class PlatformChoiceTest : public testing::TestWithParam<PlatformCase> {};

// X11 first wherever there is an X server; the user's own choice, made either
// way, is left alone; without an X server the toolkit's order stands.
TEST_P(PlatformChoiceTest, PrefersXcbUnlessTheUserChose) {
    EXPECT_EQ(PreferredPlatforms(GetParam().environment), GetParam().platforms);
}

// An environment lists the platform variable, the X display and the arguments, in that order. The
// second and third rows are near misses: "platform" without a dash, and "-platformtheme", which
// only begins like the option, must still give "xcb;wayland".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformChoiceTest,
    testing::Values(
        PlatformCase{"X server, nothing chosen", {"", ":0", {}}, "xcb;wayland"},
        PlatformCase{"other arguments", {"", ":0", {"-x", "platform", "wayland"}}, "xcb;wayland"},
        PlatformCase{"a longer option", {"", ":0", {"-platformtheme", "gtk3"}}, "xcb;wayland"},
        PlatformCase{"variable", {"wayland", ":0", {}}, std::nullopt},
        PlatformCase{"-platform NAME", {"", ":0", {"-platform", "wayland"}}, std::nullopt},
        PlatformCase{"--platform NAME", {"", ":0", {"--platform", "wayland"}}, std::nullopt},
        PlatformCase{"-platform=NAME", {"", ":0", {"-platform=wayland"}}, std::nullopt},
        PlatformCase{"--platform=NAME", {"", ":0", {"--platform=offscreen"}}, std::nullopt},
        PlatformCase{"no X server", {"", "", {}}, std::nullopt}));

}  // namespace
