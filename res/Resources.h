#pragma once

#include "platform/ResourceTable.h"

// The program's dialog templates and icon, for the layer to build from.
const ResourceTable& KestrovaResources();
