#include "app/PlatformChoice.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The toolkit takes -platform NAME and --platform NAME, and the same
// joined by '='.
bool NamesPlatform(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    return argument == "-platform" || argument.starts_with("-platform=");
}

}  // namespace

std::optional<std::string> PreferredPlatforms(const PlatformEnvironment& environment) {
    if (!environment.chosenPlatform.empty()) return std::nullopt;
    if (std::any_of(environment.arguments.begin(), environment.arguments.end(),
                    [](const std::string& argument) { return NamesPlatform(argument); })) {
        return std::nullopt;
    }
    // Without an X server the toolkit's own order finds Wayland, and does not
    // first complain that it cannot reach a display.
    if (environment.display.empty()) return std::nullopt;
    return "xcb;wayland";
}

void PreferXWayland(int argc, char** argv) {
    PlatformEnvironment environment{Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), {}};
    for (int i = 1; i < argc; ++i) environment.arguments.emplace_back(argv[i]);
    if (const std::optional<std::string> platforms = PreferredPlatforms(environment)) {
        setenv("QT_QPA_PLATFORM", platforms->c_str(), 1);
    }
}
