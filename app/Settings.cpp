#include "app/Settings.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kValueNames[Settings::kValueCount] = {"port", "first host number",
                                                            "last host number", "subnet prefix"};

struct Bounds {
    long long min;
    long long max;
};
constexpr std::array<Bounds, 3> kNumberBounds = {{
    {Settings::kMinPort, Settings::kMaxPort},
    {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
    {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
}};

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the file's bytes. A value is the run of characters up to the next
// whitespace, NUL byte or the end; each read first skips whitespace.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}

    std::string_view ReadToken() {
        while (m_pos < m_bytes.size() && IsWhitespace(m_bytes[m_pos])) ++m_pos;
        const size_t start = m_pos;
        while (m_pos < m_bytes.size() && !IsWhitespace(m_bytes[m_pos]) && m_bytes[m_pos] != '\0') {
            ++m_pos;
        }
        return m_bytes.substr(start, m_pos - start);
    }

  private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// The value of a token that is an optional sign and decimal digits, leading
// zeros allowed. Past the range of an int the magnitude stops growing.
std::optional<long long> DecimalValue(std::string_view token) {
    constexpr long long kSaturation = 2147483649LL;
    const bool negative = !token.empty() && token.front() == '-';
    if (!token.empty() && (negative || token.front() == '+')) token.remove_prefix(1);
    if (token.empty() || !std::all_of(token.begin(), token.end(), IsDigit)) return std::nullopt;
    long long magnitude = 0;
    for (const char digit : token)
        magnitude = std::min(magnitude * 10 + (digit - '0'), kSaturation);
    return negative ? -magnitude : magnitude;
}

// The start of a value, cut at a character's boundary when it is long.
std::string Shown(std::string_view value) {
    if (value.size() <= Settings::kMaxShownLength) return std::string(value);
    size_t end = Settings::kMaxShownLength;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return std::string(value.substr(0, end)) + "...";
}

std::string WhyUnreadable(int index, std::string_view value) {
    const std::optional<long long> number = DecimalValue(value);
    if (!number) return "which is not a number";
    if (index == 0) return "which is not between 1 and 65535";
    return *number < 0 ? "which is too small" : "which is too large";
}

}  // namespace

Settings Settings::Parse(std::string_view bytes) {
    Settings settings;
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    Cursor cursor(bytes);
    int* const numbers[] = {&settings.port, &settings.firstHost, &settings.lastHost};
    for (size_t i = 0; i < kNumberBounds.size(); ++i) {
        const std::string_view token = cursor.ReadToken();
        const std::optional<long long> value = DecimalValue(token);
        if (!value || *value < kNumberBounds[i].min || *value > kNumberBounds[i].max) {
            settings.unreadable = token;
            return settings;
        }
        *numbers[i] = static_cast<int>(*value);
        ++settings.valuesRead;
    }
    const std::string_view subnet = cursor.ReadToken();
    if (subnet.empty()) return settings;
    settings.subnet = subnet;
    ++settings.valuesRead;
    return settings;
}

bool Settings::Load(const char* fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    *this = Parse(bytes);
    return true;
}

std::string Settings::Problem() const {
    if (!IsComplete() && unreadable.empty()) {
        return "settings.Kestrova is malformed: it needs the port, the first and the last host "
               "number and the subnet prefix";
    }
    if (!IsComplete()) {
        return std::string("settings.Kestrova: the ") + kValueNames[valuesRead] + " is \"" +
               Shown(unreadable) + "\", " + WhyUnreadable(valuesRead, unreadable);
    }
    if (IsSubnetTooLong()) {
        return "settings.Kestrova: the subnet prefix is longer than 16 characters";
    }
    return {};
}
