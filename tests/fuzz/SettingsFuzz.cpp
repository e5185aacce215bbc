// Reads arbitrary bytes as a settings file and checks what the reader gives
// back: the values it read are well formed, the ones it did not read keep
// their defaults, and reading is repeatable.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Settings.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings reader: %s\n", what);
    std::abort();
}

bool SameSettings(const CSettings& a, const CSettings& b) {
    return a.m_nValuesRead == b.m_nValuesRead && a.m_nPort == b.m_nPort &&
           a.m_nFirstHost == b.m_nFirstHost && a.m_nLastHost == b.m_nLastHost &&
           a.m_strSubnet == b.m_strSubnet;
}

bool IsTokenByte(char c) {
    return std::string_view(" \t\n\v\f\r").find(c) == std::string_view::npos && c != '\0';
}

void CheckValuesWellFormed(const CSettings& settings, std::string_view bytes) {
    const CSettings defaults;
    const int read = settings.m_nValuesRead;
    Require(read >= 0 && read <= CSettings::kValueCount, "value count out of range");
    Require(read >= 1 || settings.m_nPort == defaults.m_nPort, "unread port changed");
    Require(read >= 2 || settings.m_nFirstHost == defaults.m_nFirstHost, "unread first host set");
    Require(read >= 3 || settings.m_nLastHost == defaults.m_nLastHost, "unread last host set");
    Require(read == 4 || settings.m_strSubnet.empty(), "subnet set though not read");
    Require(settings.IsComplete() == (read == 4), "IsComplete disagrees with the count");
    if (read < 4) return;
    const CString& subnet = settings.m_strSubnet;
    Require(!subnet.empty(), "empty subnet counted as read");
    for (char c : subnet) Require(IsTokenByte(c), "subnet holds whitespace or NUL");
    Require(bytes.find(subnet) != std::string_view::npos, "subnet is not taken from the file");
}

// Writing the values that were read as plain decimal text and reading that
// again must give the same settings.
void CheckRewrite(const CSettings& settings) {
    const int values[] = {settings.m_nPort, settings.m_nFirstHost, settings.m_nLastHost};
    std::string text;
    for (int i = 0; i < settings.m_nValuesRead && i < 3; ++i)
        text += std::to_string(values[i]) + ' ';
    if (settings.IsComplete()) text += settings.m_strSubnet;
    Require(SameSettings(CSettings::Parse(text), settings), "rewritten values read differently");
}

// Everything after the subnet prefix is ignored, whatever it is.
void CheckTrailingTextIgnored(const CSettings& settings, std::string_view bytes) {
    if (!settings.IsComplete()) return;
    const std::string longer = std::string(bytes) + "\n" + std::string(bytes);
    Require(SameSettings(CSettings::Parse(longer), settings), "text after the prefix was read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CSettings settings = CSettings::Parse(bytes);
    Require(SameSettings(CSettings::Parse(bytes), settings), "reading twice differs");
    CheckValuesWellFormed(settings, bytes);
    CheckRewrite(settings);
    CheckTrailingTextIgnored(settings, bytes);
    return 0;
}
