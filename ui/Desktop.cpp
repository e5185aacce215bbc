/*
 * Builds the real desktop's functions; the captured shared pointer keeps one sound player alive
 * across copies of the Desktop.
 */
#include "ui/Desktop.h"

#include <QSystemTrayIcon>
#include <memory>

#include "ui/Sounds.h"
#include "ui/Warning.h"

Desktop Desktop::Real() {
    auto player = std::make_shared<Sounds::Player>();
    return Desktop{&QSystemTrayIcon::isSystemTrayAvailable,
                   [player](const QString& soundFile) { player->Play(soundFile); }, &ShowWarning};
}
