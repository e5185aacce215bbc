#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "platform/Afx.h"

// What the desktop's sound service is asked to play for a sound file: the
// file itself when it can be read, else the desktop's "bell" event sound.
// The service reports a missing file and a missing sound device alike, so the
// file is checked here.
struct SoundChoice {
    bool isFile;
    CString name;  // an absolute path, or an event sound id
};

// A name is looked up in the working directory first, then in the data
// folder, where an installed Kestrova keeps its sounds.
SoundChoice ChooseSound(const char* soundFile, const CString& dataFolder);
SoundChoice ChooseSound(const char* soundFile);

// Lets each sound through at most once per interval: a storm of arrivals,
// leavings or messages sounds once an interval instead of piling up sounds
// that overlap, while a single event still sounds at once.
class SoundGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};

    bool Admit(const CString& soundFile, Clock::time_point now);

  private:
    std::map<CString, Clock::time_point> m_lastPlayed;
};

// Test seam: what the sound service would be asked to play, after the gate
// and the descriptor check, instead of playing it. An empty function restores
// the service.
void SetSoundPlayerForTesting(std::function<void(const SoundChoice&)> player);
