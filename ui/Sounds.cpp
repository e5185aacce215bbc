#include "ui/Sounds.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "net/DescriptorReserve.h"

namespace Sounds {
namespace {

// The sound library's backends print their own diagnostics on standard error,
// a line for every step that finds no sound device. A sound that cannot be
// played is not reported, so they are dropped.
void IgnoreSoundLibraryMessage(const char*, int, const char*, int, const char*, ...) {}

// One connection to the sound service for the whole process, opened on the
// first sound; null when there is no service.
ca_context* SoundContext() {
    static ca_context* context = [] {
        snd_lib_error_set_handler(IgnoreSoundLibraryMessage);
        ca_context* created = nullptr;
        return ca_context_create(&created) == CA_SUCCESS ? created : nullptr;
    }();
    return context;
}

}  // namespace

Choice Choose(const QString& soundFile, const QString& dataFolder) {
    for (const QString& candidate : {soundFile, QDir(dataFolder).filePath(soundFile)}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isReadable()) return Choice{true, file.absoluteFilePath()};
    }
    return Choice{false, QStringLiteral("bell")};
}

bool Gate::Admit(const QString& soundFile, Clock::time_point now) {
    const auto [last, first] = m_lastPlayed.try_emplace(soundFile, now);
    if (first) return true;
    if (now - last->second < kInterval) return false;
    last->second = now;
    return true;
}

void PlayOnSoundService(const Choice& choice) {
    ca_context* context = SoundContext();
    if (context == nullptr) return;
    ca_context_play(context, 0, choice.isFile ? CA_PROP_MEDIA_FILENAME : CA_PROP_EVENT_ID,
                    choice.name.toUtf8().constData(), nullptr);
}

Player::Player(Output output) : m_output(std::move(output)) {}

void Player::Play(const QString& soundFile) {
    if (!m_gate.Admit(soundFile, Gate::Clock::now()) || !DescriptorReserve::IsFree()) return;
    m_output(Choose(soundFile, QStringLiteral(KESTROVA_DATA_DIR)));
}

}  // namespace Sounds
