#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ContactWindow.h"

class ChatWindow;
class Connection;

// The desktop of the test instances: while a listener is set below, the
// sounds asked for and the warnings go to it instead of the sound service
// and a box; the tray is the desktop's own unless hasTray says otherwise.
Desktop TestDesktop(std::function<bool()> hasTray = {});
// A desktop with a notification area, or without one.
Desktop TestDesktopWithTray(bool hasTray);
// An empty function plays the sounds, or shows the warnings, again.
void SendSoundsTo(std::function<void(const QString& soundFile)> listener);
void SendWarningsTo(std::function<void(const QString& text)> listener);

// Records the sounds asked for and the warnings shown while it lives.
class Recorder {
  public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    int Count(const std::string& sound) const;

    std::vector<std::string> sounds;
    std::vector<std::string> messageBoxes;
};

// A working directory of its own holding a settings file; the previous
// directory comes back when it goes. Throws when it cannot be made.
class SettingsDirectory {
  public:
    explicit SettingsDirectory(const std::string& settings);
    ~SettingsDirectory();
    SettingsDirectory(const SettingsDirectory&) = delete;
    SettingsDirectory& operator=(const SettingsDirectory&) = delete;

  private:
    std::string m_previous;
    std::string m_directory;
};

// Whether the contact window is away: hidden behind the tray icon, or
// minimised where there is no tray.
bool IsAway(const ContactWindow& contacts);
// The chat window the contact window opened first of those still open;
// null when none is.
ChatWindow* FirstChat(ContactWindow& contacts);
// The tray's icon reports an activation, as the notification area does.
void ActivateIcon(Tray& tray, QSystemTrayIcon::ActivationReason reason);
// A port that is free on every address used by the tests; throws when there
// is none.
int FreeLoopbackPort();

// One running instance of the program, listening and scanning from a
// loopback address of its own (127.0.0.x), started with the settings file of
// the working directory as the program starts.
class Instance {
  public:
    explicit Instance(const std::string& address,
                      size_t transcriptBudgetBytes = TranscriptBudget::kDefaultBudgetBytes,
                      Desktop desktop = TestDesktop());
    Instance(const std::string& address, Desktop desktop);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    ContactWindow& Window() { return *m_window; }
    // What ended the start, as the program would show it; none when it started.
    const std::optional<::StartFailure>& StartFailure() const { return m_startFailure; }
    // The contact window goes away when the scan runs.
    bool HasScanned() const;
    std::vector<std::string> ContactLines();
    ChatWindow* ChatTitled(const std::string& title);
    Connection* ConnectionTo(const std::string& address);
    void DoubleClickLine(int index);
    // Types text into the chat window and presses Send.
    static void TypeAndSend(ChatWindow& chat, const std::string& text);
    static std::string TranscriptText(ChatWindow& chat);

    std::string m_address;

  private:
    std::unique_ptr<ContactWindow> m_window;
    std::optional<::StartFailure> m_startFailure;
};
