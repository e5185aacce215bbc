#pragma once

#include <string_view>

#include <string>

// The four values of the settings file, in the order in which they stand in
// it: port, first and last host number of the scan range, subnet prefix.
// Values are separated by whitespace only; a UTF-8 byte-order mark before the
// first one is skipped, and everything after the prefix is ignored. Reading
// stops at the first value that cannot be read, and keeps what stands there
// so that the user can be told.
class Settings {
  public:
    static constexpr int kValueCount = 4;
    static constexpr size_t kMaxSubnetLength = 16;
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 65535;
    // How much of a value that cannot be read a message shows.
    static constexpr size_t kMaxShownLength = 40;

    // Reads the values from the file's bytes.
    static Settings Parse(std::string_view bytes);
    // Reads the file; false when it cannot be opened.
    bool Load(const char* fileName);

    bool IsComplete() const { return valuesRead == kValueCount; }
    bool IsSubnetTooLong() const { return subnet.size() > kMaxSubnetLength; }
    // What keeps these values from being used, as the user is told it;
    // empty when nothing does.
    std::string Problem() const;

    int port = 0;
    int firstHost = 0;
    int lastHost = -1;
    std::string subnet;
    // How many values were read, from the first on: 0 to 4.
    int valuesRead = 0;
    // What stands where the value that could not be read begins, up to the
    // next whitespace; empty when the file ends there.
    std::string unreadable;
};
