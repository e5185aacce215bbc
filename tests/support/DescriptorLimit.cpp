#include "tests/support/DescriptorLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

// Descriptors below the highest one may be free, so the open ones are counted.
int OpenDescriptors() {
    const std::filesystem::directory_iterator listing("/proc/self/fd");
    // The listing's own descriptor is open while it is read.
    return static_cast<int>(std::distance(listing, std::filesystem::directory_iterator())) - 1;
}

}  // namespace

DescriptorLimit::DescriptorLimit(int spare) {
    getrlimit(RLIMIT_NOFILE, &m_previous);
    rlimit lowered = m_previous;
    lowered.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + spare);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
}

DescriptorLimit::~DescriptorLimit() {
    setrlimit(RLIMIT_NOFILE, &m_previous);
}
