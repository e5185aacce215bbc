#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <map>

// The three sounds of the program, played by the desktop's sound service.
// Always asynchronous; a sound that cannot be played is not reported.
namespace Sounds {

inline constexpr const char* kNewContact = "newClient.wav";
inline constexpr const char* kLostContact = "lostClient.wav";
inline constexpr const char* kNewMessage = "newMsg.wav";

// What the sound service is asked to play for a sound file: the file itself
// when it can be read, else the desktop's "bell" event sound. The service
// reports a missing file and a missing sound device alike, so the file is
// checked here. A name is looked up in the working directory first, then
// in the data folder, where an installed Kestrova keeps its sounds.
struct Choice {
    bool isFile;
    QString name;  // an absolute path, or an event sound id
};
Choice Choose(const QString& soundFile, const QString& dataFolder);

// Lets each sound through at most once per interval: a storm of arrivals,
// leavings or messages sounds once an interval instead of piling up sounds
// that overlap, while a single event still sounds at once.
class Gate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};
    bool Admit(const QString& soundFile, Clock::time_point now);

  private:
    std::map<QString, Clock::time_point> m_lastPlayed;
};

// Plays a sound file unless the gate holds it back or the descriptors the
// process keeps for its own needs are in use (playing starts a thread and
// opens the sound device).
void Play(const QString& soundFile);

// Test seams: every sound the program asks for (before the gate), and what
// the sound service would be asked to play (after the gate and the
// descriptor check) instead of playing it. An empty function restores it.
void SetRequestHookForTesting(std::function<void(const QString& soundFile)> hook);
void SetPlayerForTesting(std::function<void(const Choice&)> player);

}  // namespace Sounds
