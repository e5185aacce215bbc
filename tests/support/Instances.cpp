#include "tests/support/Instances.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "chat/ChatDlg.h"
#include "net/ClientSocket.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/ListBox.h"
#include "res/Resource.h"
#include "tests/support/IPv4Address.h"

namespace {

[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

Recorder::Recorder() {
    AfxSetSoundHook([this](const CString& sound) { sounds.push_back(sound); });
    AfxSetMessageBoxHook([this](const CString& text) { messageBoxes.push_back(text); });
}

Recorder::~Recorder() {
    AfxSetSoundHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
}

int Recorder::Count(const CString& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
}

SettingsDirectory::SettingsDirectory(const std::string& settings)
    : m_previous(std::filesystem::current_path()) {
    std::string pattern = std::filesystem::temp_directory_path() / "kestrova-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ThrowSystemError("cannot make a working directory");
    m_directory = pattern;
    std::ofstream(m_directory + "/settings.Kestrova") << settings;
    std::filesystem::current_path(m_directory);
}

SettingsDirectory::~SettingsDirectory() {
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_directory);
}

bool IsAway(const CKestrovaDlg& contacts) {
    return !contacts.IsWindowVisible() || contacts.IsIconic();
}

CChatDlg* FirstChat(CKestrovaDlg& contacts) {
    const auto& chats = contacts.Chats().Chats();
    return chats.empty() ? nullptr : chats.front();
}

int FreeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = IPv4Address("0.0.0.0", 0);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowSystemError("no free port");
    }
    close(probe);
    return ntohs(address.sin_port);
}

Instance::Instance(const CString& address)
    : m_address(address), m_dlg(std::make_unique<CKestrovaDlg>()) {
    m_dlg->SetLocalAddressForTesting(address);
    m_dlg->Create(IDD_CONTACTS);
}

Instance::~Instance() = default;

bool Instance::HasScanned() const {
    return IsAway(*m_dlg);
}

std::vector<CString> Instance::ContactLines() {
    auto* list = dynamic_cast<CListBox*>(m_dlg->GetDlgItem(IDC_CONTACT_LIST));
    std::vector<CString> lines(static_cast<size_t>(list->GetCount()));
    for (size_t i = 0; i < lines.size(); ++i) list->GetText(static_cast<int>(i), lines[i]);
    return lines;
}

CChatDlg* Instance::ChatTitled(const CString& title) {
    for (CChatDlg* chat : m_dlg->Chats().Chats()) {
        CString text;
        chat->GetWindowText(text);
        if (text == title) return chat;
    }
    return nullptr;
}

CClientSocket* Instance::ConnectionTo(const CString& address) {
    for (CClientSocket* connection : m_dlg->Contacts().Clients()) {
        if (connection->PeerAddress() == address) return connection;
    }
    return nullptr;
}

void Instance::DoubleClickLine(int index) {
    dynamic_cast<CListBox*>(m_dlg->GetDlgItem(IDC_CONTACT_LIST))->SetCurSel(index);
    m_dlg->OnCommand(IDC_CONTACT_LIST, LBN_DBLCLK);
}

void Instance::TypeAndSend(CChatDlg& chat, const CString& text) {
    chat.GetDlgItem(IDC_MESSAGE)->SetWindowText(text);
    dynamic_cast<CButton*>(chat.GetDlgItem(IDC_SEND))->Click();
}

CString Instance::TranscriptText(CChatDlg& chat) {
    return chat.Transcript().GetPlainText();
}
