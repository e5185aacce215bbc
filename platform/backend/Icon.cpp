#include "platform/backend/Icon.h"

#include <QPixmap>
#include <map>
#include <memory>

#include "platform/backend/ResourceLookup.h"

namespace {

// Icons live as long as the process: handles stay valid however long the
// program keeps them, and toolkit objects are never destroyed after the toolkit.
std::map<UINT, std::unique_ptr<HICON__>>& LoadedIcons() {
    static auto* icons = new std::map<UINT, std::unique_ptr<HICON__>>;
    return *icons;
}

std::unique_ptr<HICON__> LoadIconImages(UINT nIDResource) {
    const IconResource* resource = FindIconResource(nIDResource);
    if (resource == nullptr) return nullptr;
    auto loaded = std::make_unique<HICON__>();
    for (const IconImage& png : resource->images) {
        QPixmap image;
        if (image.loadFromData(png.data, static_cast<uint>(png.size), "PNG")) {
            loaded->icon.addPixmap(image);
        }
    }
    if (loaded->icon.isNull()) return nullptr;
    return loaded;
}

}  // namespace

QIcon IconOf(HICON hIcon) {
    return hIcon == nullptr ? QIcon() : hIcon->icon;
}

HICON AfxLoadIcon(UINT nIDResource) {
    auto& icons = LoadedIcons();
    const auto known = icons.find(nIDResource);
    if (known != icons.end()) return known->second.get();
    std::unique_ptr<HICON__> loaded = LoadIconImages(nIDResource);
    if (!loaded) return nullptr;
    return icons.emplace(nIDResource, std::move(loaded)).first->second.get();
}
