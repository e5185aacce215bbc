// Reads arbitrary bytes as a settings file and checks what the reader gives
// back: the values it read are well formed, the ones it did not read keep
// their defaults, the message about them is short and given exactly when
// the values cannot be used, and reading is repeatable.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

#include "app/Settings.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings reader: %s\n", what);
    std::abort();
}

bool SameSettings(const Settings& a, const Settings& b) {
    return a.valuesRead == b.valuesRead && a.port == b.port && a.firstHost == b.firstHost &&
           a.lastHost == b.lastHost && a.subnet == b.subnet;
}

bool IsValueCharacter(QChar c) {
    return !QStringView(u" \t\n\v\f\r").contains(c) && !c.isNull();
}

void CheckValuesWellFormed(const Settings& settings, std::string_view bytes) {
    const Settings defaults;
    const int read = settings.valuesRead;
    Require(read >= 0 && read <= Settings::kValueCount, "value count out of range");
    Require(read >= 1 || settings.port == defaults.port, "unread port changed");
    Require(read >= 2 || settings.firstHost == defaults.firstHost, "unread first host set");
    Require(read >= 3 || settings.lastHost == defaults.lastHost, "unread last host set");
    Require(read == 4 || settings.subnet.isEmpty(), "subnet set though not read");
    Require(settings.IsComplete() == (read == 4), "IsComplete disagrees with the count");
    Require(
        read < 1 || (settings.port >= Settings::kMinPort && settings.port <= Settings::kMaxPort),
        "port out of range read");
    if (read < 4) return;
    const QString& subnet = settings.subnet;
    Require(!subnet.isEmpty(), "empty subnet counted as read");
    for (QChar c : subnet) Require(IsValueCharacter(c), "subnet holds whitespace or NUL");
    Require(QString::fromUtf8(bytes).contains(subnet), "subnet is not taken from the file");
}

void CheckProblem(const Settings& settings) {
    const QString problem = settings.Problem();
    Require(problem.isEmpty() == (settings.IsComplete() && !settings.IsSubnetTooLong()),
            "a problem told for usable values, or none for unusable ones");
    Require(problem.size() <= 200, "the message is not short");
}

// Writing the values that were read as plain decimal text and reading that
// again must give the same settings.
void CheckRewrite(const Settings& settings) {
    const int values[] = {settings.port, settings.firstHost, settings.lastHost};
    std::string text;
    for (int i = 0; i < settings.valuesRead && i < 3; ++i) text += std::to_string(values[i]) + ' ';
    if (settings.IsComplete()) text += settings.subnet.toStdString();
    Require(SameSettings(Settings::Parse(text), settings), "rewritten values read differently");
}

// Everything after the subnet prefix is ignored, whatever it is.
void CheckTrailingTextIgnored(const Settings& settings, std::string_view bytes) {
    if (!settings.IsComplete()) return;
    const std::string longer = std::string(bytes) + "\n" + std::string(bytes);
    Require(SameSettings(Settings::Parse(longer), settings), "text after the prefix was read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Settings settings = Settings::Parse(bytes);
    Require(SameSettings(Settings::Parse(bytes), settings), "reading twice differs");
    CheckValuesWellFormed(settings, bytes);
    CheckProblem(settings);
    CheckRewrite(settings);
    CheckTrailingTextIgnored(settings, bytes);
    return 0;
}
