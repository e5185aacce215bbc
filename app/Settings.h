#pragma once

#include <QByteArrayView>
#include <QString>

// The four values of the settings file, in the order in which they stand in
// it: port, first and last host number of the scan range, subnet prefix.
// Values are separated by whitespace only; a UTF-8 byte-order mark before the
// first one is skipped, a NUL ends them, and everything after the prefix is
// ignored. Reading stops at the first value that cannot be read, and keeps
// what stands there so that the user can be told.
class Settings {
  public:
    static constexpr int kValueCount = 4;
    static constexpr qsizetype kMaxSubnetLength = 16;
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 65535;
    // How much of a value that cannot be read a message shows.
    static constexpr qsizetype kMaxShownLength = 40;

    // Reads the values from the file's bytes.
    static Settings Parse(QByteArrayView bytes);
    // Reads the file; false when it cannot be opened.
    bool Load(const QString& fileName);

    bool IsComplete() const { return valuesRead == kValueCount; }
    bool IsSubnetTooLong() const { return subnet.size() > kMaxSubnetLength; }
    // What keeps these values from being used, as the user is told it;
    // empty when nothing does.
    QString Problem() const;

    int port = 0;
    int firstHost = 0;
    int lastHost = -1;
    QString subnet;
    // How many values were read, from the first on: 0 to 4.
    int valuesRead = 0;
    // The value that could not be read; empty when the file ends there.
    QString unreadable;
};
