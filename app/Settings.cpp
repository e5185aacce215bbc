/*
 * Turns the settings file's bytes into three integers and a token. Load reads the whole file
 * unconverted and hands it to Parse, which walks it with one Cursor and counts each success in
 * valuesRead. A partial result is returned as it stands, so callers must ask IsComplete before
 * using the values.
 */
#include "app/Settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the file's bytes; each read first skips whitespace and leaves the
// position after what it consumed.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}

    // No separator is needed after the digits: "80-5" gives 80, then -5. A sign must stand
    // directly before a digit, so "- 5" gives nothing.
    std::optional<int> ReadNumber() {
        SkipWhitespace();
        bool negative = false;
        if (!AtEnd() && (Peek() == '+' || Peek() == '-')) negative = (Take() == '-');
        if (AtEnd() || !IsDigit(Peek())) return std::nullopt;
        // Every digit is taken; past the range the magnitude stops growing.
        long long magnitude = 0;
        while (!AtEnd() && IsDigit(Peek())) {
            // The cap of 2147483649 keeps the next product far inside long long, however many
            // digits follow.
            magnitude = std::min(magnitude * 10 + (Take() - '0'), kMaxMagnitude + 1);
        }
        const long long value = negative ? -magnitude : magnitude;
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    }

    std::optional<std::string> ReadToken() {
        SkipWhitespace();
        const size_t start = m_pos;
        while (!AtEnd() && !IsWhitespace(Peek()) && Peek() != '\0') ++m_pos;
        if (m_pos == start) return std::nullopt;
        return std::string(m_bytes.substr(start, m_pos - start));
    }

  private:
    // One more than the largest int, so that -2147483648 can still be read; the range check
    // refuses the same magnitude without the minus.
    static constexpr long long kMaxMagnitude = 2147483648LL;

    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // Neither Peek nor Take checks the end; callers test AtEnd first.
    char Peek() const { return m_bytes[m_pos]; }
    char Take() { return m_bytes[m_pos++]; }
    void SkipWhitespace() {
        while (!AtEnd() && IsWhitespace(Peek())) ++m_pos;
    }

    std::string_view m_bytes;
    size_t m_pos = 0;
};

}  // namespace

Settings Settings::Parse(std::string_view bytes) {
    Settings settings;
    Cursor cursor(bytes);
    for (int* number : {&settings.port, &settings.firstHost, &settings.lastHost}) {
        const std::optional<int> value = cursor.ReadNumber();
        // For "5000 1 x" this returns port 5000, firstHost 1, the default lastHost of -1 and
        // valuesRead 2.
        if (!value) return settings;
        *number = *value;
        ++settings.valuesRead;
    }
    if (const std::optional<std::string> subnet = cursor.ReadToken()) {
        settings.subnet = *subnet;
        ++settings.valuesRead;
    }
    return settings;
}

// On failure the object keeps its former values; otherwise all are replaced, even by a partial
// parse.
bool Settings::Load(const char* fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    *this = Parse(bytes);
    return true;
}
