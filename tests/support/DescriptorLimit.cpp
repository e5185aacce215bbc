#include "tests/support/DescriptorLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

int HighestDescriptor() {
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    return highest;
}

}  // namespace

DescriptorLimit::DescriptorLimit(int spare) {
    getrlimit(RLIMIT_NOFILE, &m_previous);
    rlimit lowered = m_previous;
    lowered.rlim_cur = static_cast<rlim_t>(HighestDescriptor() + 1 + spare);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
}

DescriptorLimit::~DescriptorLimit() {
    setrlimit(RLIMIT_NOFILE, &m_previous);
}
