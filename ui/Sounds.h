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

// Asks the desktop's sound service to play the choice; nothing without one.
void PlayOnSoundService(const Choice& choice);

// Plays sound files unless the gate holds one back or the descriptors the
// process keeps for its own needs are in use (playing starts a thread and
// opens the sound device). What is played goes to the output, the sound
// service unless another is given.
class Player {
  public:
    using Output = std::function<void(const Choice&)>;
    explicit Player(Output output = PlayOnSoundService);

    void Play(const QString& soundFile);

  private:
    Gate m_gate;
    Output m_output;
};

}  // namespace Sounds
