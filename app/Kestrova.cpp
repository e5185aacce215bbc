#include "app/Kestrova.h"

#include <QApplication>

#include "app/Settings.h"
#include "app/StartupFailure.h"
#include "net/DescriptorReserve.h"
#include "ui/ContactWindow.h"

namespace {

// A value that cannot be read ends the start-up: nothing undefined may reach
// the listening socket or the scan.
Settings ReadSettings() {
    Settings settings;
    if (!settings.Load("settings.Kestrova")) FatalStartupFailure("setting.Kestrova is missing");
    if (!settings.IsComplete()) {
        FatalStartupFailure(
            "settings.Kestrova is malformed: it needs the port, the first and the last host "
            "number and the subnet prefix");
    }
    if (settings.IsSubnetTooLong()) {
        FatalStartupFailure("settings.Kestrova: the subnet prefix is longer than 16 characters");
    }
    return settings;
}

}  // namespace

int RunKestrova() {
    if (!DescriptorReserve::PrepareForSockets()) {
        FatalStartupFailure("Failed to init support for sockets");
    }
    const Settings settings = ReadSettings();
    ContactWindow window;
    const DiscoveryScan::Range range{settings.subnet, settings.firstHost, settings.lastHost,
                                     settings.port};
    if (const std::optional<QString> failure = window.Start(range)) FatalStartupFailure(*failure);
    QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
