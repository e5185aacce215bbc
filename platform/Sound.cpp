#include "platform/Sound.h"

#include <canberra.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

namespace {

std::function<void(const CString&)>& SoundHook() {
    static std::function<void(const CString&)> hook;
    return hook;
}

// One connection to the sound service for the whole process, opened on the
// first sound; null when there is no service.
ca_context* SoundContext() {
    static ca_context* context = [] {
        ca_context* created = nullptr;
        return ca_context_create(&created) == CA_SUCCESS ? created : nullptr;
    }();
    return context;
}

}  // namespace

SoundChoice ChooseSound(const char* soundFile) {
    if (soundFile == nullptr || access(soundFile, R_OK) != 0) return SoundChoice{false, "bell"};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(soundFile, error);
    if (error || std::filesystem::is_directory(path, error)) return SoundChoice{false, "bell"};
    return SoundChoice{true, path.string()};
}

void AfxSetSoundHook(std::function<void(const CString& soundFile)> hook) {
    SoundHook() = std::move(hook);
}

// Always asynchronous; a sound that cannot be played is not reported. No file
// stops the sounds that are playing.
BOOL sndPlaySoundA(const char* soundFile, UINT /*flags*/) {
    if (SoundHook()) {
        SoundHook()(soundFile == nullptr ? CString() : CString(soundFile));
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
