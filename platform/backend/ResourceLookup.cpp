/*
 * Looks up dialog templates and icons by id in the one table registered for the program, with a
 * linear search in which the first match wins.
 */
#include "platform/backend/ResourceLookup.h"

#include <algorithm>

namespace {

const ResourceTable* g_resources = nullptr;

template <typename Resource>
const Resource* FindById(const std::vector<const Resource*>& resources, UINT id) {
    const auto found = std::find_if(resources.begin(), resources.end(),
                                    [id](const Resource* resource) { return resource->id == id; });
    return found == resources.end() ? nullptr : *found;
}

}  // namespace

void AfxSetResources(const ResourceTable& resources) {
    // Only the address is kept, so the table must outlive every lookup; registering another one
    // replaces it.
    g_resources = &resources;
}

const DialogTemplate* FindDialogTemplate(UINT nIDTemplate) {
    return g_resources == nullptr ? nullptr : FindById(g_resources->dialogs, nIDTemplate);
}

const IconResource* FindIconResource(UINT nIDResource) {
    return g_resources == nullptr ? nullptr : FindById(g_resources->icons, nIDResource);
}
