#include "platform/backend/Sound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "platform/backend/SocketReserve.h"

namespace {

std::function<void(const CString&)>& SoundHook() {
    static std::function<void(const CString&)> hook;
    return hook;
}

std::function<void(const SoundChoice&)>& SoundPlayer() {
    static std::function<void(const SoundChoice&)> player;
    return player;
}

// The sound library's backends print their own diagnostics on standard error,
// a line for every step that finds no sound device. A sound that cannot be
// played is not reported, so they are dropped.
void IgnoreSoundLibraryMessage(const char* /*file*/, int /*line*/, const char* /*function*/,
                               int /*error*/, const char* /*format*/, ...) {}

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

// The absolute path of a file that can be read; nothing for a directory.
std::optional<std::filesystem::path> ReadableFile(const std::filesystem::path& path) {
    if (access(path.c_str(), R_OK) != 0) return std::nullopt;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || std::filesystem::is_directory(absolute, error)) return std::nullopt;
    return absolute;
}

}  // namespace

SoundChoice ChooseSound(const char* soundFile, const CString& dataFolder) {
    if (soundFile == nullptr) return SoundChoice{false, "bell"};
    for (const std::filesystem::path& candidate :
         {std::filesystem::path(soundFile), dataFolder / std::filesystem::path(soundFile)}) {
        if (const std::optional<std::filesystem::path> file = ReadableFile(candidate)) {
            return SoundChoice{true, file->string()};
        }
    }
    return SoundChoice{false, "bell"};
}

SoundChoice ChooseSound(const char* soundFile) {
    return ChooseSound(soundFile, KESTROVA_DATA_DIR);
}

bool SoundGate::Admit(const CString& soundFile, Clock::time_point now) {
    const auto [last, first] = m_lastPlayed.try_emplace(soundFile, now);
    if (first) return true;
    if (now - last->second < kInterval) return false;
    last->second = now;
    return true;
}

void SetSoundPlayerForTesting(std::function<void(const SoundChoice&)> player) {
    SoundPlayer() = std::move(player);
}

void AfxSetSoundHook(std::function<void(const CString& soundFile)> hook) {
    SoundHook() = std::move(hook);
}

// Always asynchronous; a sound that cannot be played, or is held back by the
// gate or the descriptor reserve, is not reported. No file stops the sounds
// that are playing.
BOOL sndPlaySoundA(const char* soundFile, UINT /*flags*/) {
    if (SoundHook()) {
        SoundHook()(soundFile == nullptr ? CString() : CString(soundFile));
        return TRUE;
    }
    static SoundGate gate;
    if (soundFile != nullptr && !gate.Admit(soundFile, SoundGate::Clock::now())) return TRUE;
    // Playing starts a thread and opens the sound device: never with the
    // descriptors the process keeps for its own needs.
    if (!ReserveIsFree()) return TRUE;
    if (SoundPlayer()) {
        SoundPlayer()(ChooseSound(soundFile));
        return TRUE;
    }
    ca_context* context = SoundContext();
    if (context == nullptr) return TRUE;
    if (soundFile == nullptr) {
        ca_context_cancel(context, 0);
        return TRUE;
    }
    const SoundChoice choice = ChooseSound(soundFile);
    ca_context_play(context, 0, choice.isFile ? CA_PROP_MEDIA_FILENAME : CA_PROP_EVENT_ID,
                    choice.name.c_str(), nullptr);
    return TRUE;
}
