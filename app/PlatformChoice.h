#pragma once

#include <optional>
#include <string>
#include <vector>

// Which display platform the toolkit tries first. Through XWayland the
// window manager honours a window's wish not to take the keyboard, which
// xdg-shell cannot express; so where an X server is at hand it comes first,
// and Wayland only where there is none. A platform the user chose (the
// QT_QPA_PLATFORM variable, or -platform on the command line) is kept.
struct PlatformEnvironment {
    std::string chosenPlatform;  // QT_QPA_PLATFORM
    std::string display;         // DISPLAY
    std::vector<std::string> arguments;
};

// The platform list to give the toolkit, or none to leave its choice alone.
std::optional<std::string> PreferredPlatforms(const PlatformEnvironment& environment);

// Sets QT_QPA_PLATFORM from the process's environment and arguments; called
// before the application object is made.
void PreferXWayland(int argc, char** argv);
