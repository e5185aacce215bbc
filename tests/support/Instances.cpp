/*
 * Runs whole instances of the program inside one test process and drives them through their
 * widgets. An instance builds its contact window on a Desktop, reads the settings from the working
 * directory and starts, so a SettingsDirectory must be in place before it is made. Sounds and
 * warnings from a TestDesktop go to two listeners shared by the whole process, which a Recorder
 * fills while it lives; without a listener they reach the real desktop.
 */
#include "tests/support/Instances.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "app/Settings.h"
#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/IPv4Address.h"

namespace {

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::function<void(const QString&)>& SoundListener() {
    static std::function<void(const QString&)> listener;
    return listener;
}

std::function<void(const QString&)>& WarningListener() {
    static std::function<void(const QString&)> listener;
    return listener;
}

}  // namespace

// An empty hasTray keeps the real desktop's answer. The listeners are looked up at each sound or
// warning, so a Recorder made after the desktop still gets them.
Desktop TestDesktop(std::function<bool()> hasTray) {
    Desktop desktop = Desktop::Real();
    if (hasTray) desktop.hasTray = std::move(hasTray);
    // The capture copies the real function before the assignment replaces it; calling
    // desktop.playSound from inside would not reach the real one.
    desktop.playSound = [play = desktop.playSound](const QString& soundFile) {
        if (SoundListener()) {
            SoundListener()(soundFile);
        } else {
            play(soundFile);
        }
    };
    desktop.warn = [warn = desktop.warn](QWidget* owner, const QString& text) {
        if (WarningListener()) {
            WarningListener()(text);
        } else {
            warn(owner, text);
        }
    };
    return desktop;
}

Desktop TestDesktopWithTray(bool hasTray) {
    return TestDesktop([hasTray] { return hasTray; });
}

void SendSoundsTo(std::function<void(const QString&)> listener) {
    SoundListener() = std::move(listener);
}

void SendWarningsTo(std::function<void(const QString&)> listener) {
    WarningListener() = std::move(listener);
}

// The listeners hold this object's address, so the destructor has to clear them. A second Recorder
// takes over from the first, and when it goes neither is listening.
Recorder::Recorder() {
    SendSoundsTo([this](const QString& sound) { sounds.push_back(sound.toStdString()); });
    SendWarningsTo([this](const QString& text) { messageBoxes.push_back(text.toStdString()); });
}

Recorder::~Recorder() {
    SendSoundsTo(nullptr);
    SendWarningsTo(nullptr);
}

int Recorder::Count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
}

SettingsDirectory::SettingsDirectory(const std::string& settings)
    : m_previous(std::filesystem::current_path()) {
    std::string pattern = std::filesystem::temp_directory_path() / "kestrova-XXXXXX";
    // mkdtemp writes the name it chose over the X's in the string itself.
    if (mkdtemp(pattern.data()) == nullptr) ThrowSystemError("cannot make a working directory");
    m_directory = pattern;
    // The unnamed stream closes at the end of the statement, so the file is complete before an
    // instance reads it.
    std::ofstream(m_directory + "/settings.Kestrova") << settings;
    std::filesystem::current_path(m_directory);
}

SettingsDirectory::~SettingsDirectory() {
    // The working directory belongs to the whole process; it is put back before the temporary one
    // is removed.
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_directory);
}

bool IsAway(const ContactWindow& contacts) {
    return contacts.IsAway();
}

ChatWindow* FirstChat(ContactWindow& contacts) {
    return contacts.Chats().Oldest();
}

void ActivateIcon(Tray& tray, QSystemTrayIcon::ActivationReason reason) {
    if (QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>()) emit icon->activated(reason);
}

int FreeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = IPv4Address("0.0.0.0", 0);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowSystemError("no free port");
    }
    // Closed so that the caller can bind the port itself.
    close(probe);
    return ntohs(address.sin_port);
}

Instance::Instance(const std::string& address, size_t transcriptBudgetBytes, Desktop desktop)
    : m_address(address),
      m_window(std::make_unique<ContactWindow>(std::move(desktop), QString::fromStdString(address),
                                               transcriptBudgetBytes)) {
    Settings settings;
    settings.Load(QStringLiteral("settings.Kestrova"));
    m_startFailure =
        m_window->Start({settings.subnet, settings.firstHost, settings.lastHost, settings.port});
}

Instance::Instance(const std::string& address, Desktop desktop)
    : Instance(address, TranscriptBudget::kDefaultBudgetBytes, std::move(desktop)) {}

Instance::~Instance() = default;

bool Instance::HasScanned() const {
    return m_window->IsAway();
}

std::vector<std::string> Instance::ContactLines() {
    const QListWidget& list = m_window->List();
    std::vector<std::string> lines;
    for (int row = 0; row < list.count(); ++row)
        lines.push_back(list.item(row)->text().toStdString());
    return lines;
}

ChatWindow* Instance::ChatTitled(const std::string& title) {
    return m_window->Chats().Find(QString::fromStdString(title));
}

Connection* Instance::ConnectionTo(const std::string& address) {
    return m_window->Contacts().NewestListedAt(QString::fromStdString(address));
}

// The index is a row as in ContactLines. The row is made current first, as a real double click
// would do; outside the list, item() gives null to the signal's receivers.
void Instance::DoubleClickLine(int index) {
    m_window->List().setCurrentRow(index);
    emit m_window->List().itemDoubleClicked(m_window->List().item(index));
}

// Replaces what the box held; click() does nothing while the button is disabled.
void Instance::TypeAndSend(ChatWindow& chat, const std::string& text) {
    chat.MessageBox().setText(QString::fromStdString(text));
    chat.SendButton().click();
}

std::string Instance::TranscriptText(ChatWindow& chat) {
    return chat.TranscriptView().toPlainText().toStdString();
}
