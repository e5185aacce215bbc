#pragma once

#include <string_view>

#include "platform/Afx.h"

// The four values of the settings file, in the order in which they stand in
// it: port, first and last host number of the scan range, subnet prefix.
// Values are separated by whitespace only; everything after the prefix is
// ignored. Reading stops at the first value that cannot be read.
class CSettings {
  public:
    static constexpr int kValueCount = 4;
    static constexpr size_t kMaxSubnetLength = 16;

    // Reads the values from the file's bytes.
    static CSettings Parse(std::string_view bytes);
    // Reads the file; FALSE when it cannot be opened.
    BOOL Load(const char* fileName);

    BOOL IsComplete() const { return m_nValuesRead == kValueCount; }
    BOOL IsSubnetTooLong() const { return m_strSubnet.size() > kMaxSubnetLength; }

    int m_nPort = 0;
    int m_nFirstHost = 0;
    int m_nLastHost = -1;
    CString m_strSubnet;
    // How many values were read, from the first on: 0 to 4.
    int m_nValuesRead = 0;
};
