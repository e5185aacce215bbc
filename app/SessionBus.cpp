#include "app/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The bus that a user session keeps in its runtime directory, as the bus
// library looks for it when no address is given.
bool HasRuntimeDirectoryBus() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || *runtimeDir == '\0') return false;
    struct stat status {};
    const std::string bus = std::string(runtimeDir) + "/bus";
    return stat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void AvoidSessionBusAutolaunch() {
    if (IsSet("DBUS_SESSION_BUS_ADDRESS") || HasRuntimeDirectoryBus()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
