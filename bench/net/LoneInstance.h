#pragma once

#include "tests/support/Instances.h"

// One instance on 127.0.0.<kHost>, listening on a free port, in a settings
// directory of its own whose scan range holds only its own host number, so
// that it finds nobody. Constructed, it is ready: its scan has run and the
// events that followed have settled.
struct LoneInstance {
    static constexpr int kHost = 2;

    LoneInstance();

    const int port;
    SettingsDirectory directory;
    Instance instance;
};
