#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "ui/KestrovaDlg.h"

class CChatDlg;
class CClientSocket;

// Records the sounds played and the message boxes shown while it lives.
class Recorder {
  public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    int Count(const CString& sound) const;
    std::vector<CString> sounds;
    std::vector<CString> messageBoxes;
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
bool IsAway(const CKestrovaDlg& contacts);

// The first chat window the contact window has open; null when none is.
CChatDlg* FirstChat(CKestrovaDlg& contacts);

// A port that is free on every address used by the tests; throws when there
// is none.
int FreeLoopbackPort();

// One running instance of the program, listening and scanning from a
// loopback address of its own (127.0.0.x), its contact window modeless.
class Instance {
  public:
    explicit Instance(const CString& address);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    CKestrovaDlg& Dlg() { return *m_dlg; }
    // The contact window hides when the scan runs (it minimises instead when
    // no tray can take it).
    bool HasScanned() const;
    std::vector<CString> ContactLines();
    CChatDlg* ChatTitled(const CString& title);
    CClientSocket* ConnectionTo(const CString& address);
    void DoubleClickLine(int index);
    // Types text into the chat window and presses Send.
    static void TypeAndSend(CChatDlg& chat, const CString& text);
    static CString TranscriptText(CChatDlg& chat);

    CString m_address;

  private:
    std::unique_ptr<CKestrovaDlg> m_dlg;
};
