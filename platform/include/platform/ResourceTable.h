#pragma once

#include <cstddef>
#include <vector>

#include "platform/DialogTemplate.h"

// One image of an icon: the bytes of a PNG file.
struct IconImage {
    const unsigned char* data;
    std::size_t size;
};

// An icon resource and its images, smallest first.
struct IconResource {
    UINT id;
    std::vector<IconImage> images;
};

// The program's resources: the templates its dialogs are built from and the
// icons AfxLoadIcon loads.
struct ResourceTable {
    std::vector<const DialogTemplate*> dialogs;
    std::vector<const IconResource*> icons;
};

// Hands the program's resources to the layer, once at start, before the first
// dialog or icon. The table must live as long as the process.
void AfxSetResources(const ResourceTable& resources);
