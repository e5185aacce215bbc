#include "tests/support/DescriptorLimit.h"

#include <gtest/gtest.h>

#include "net/DescriptorReserve.h"

DescriptorLimit::DescriptorLimit(int spare) {
    getrlimit(RLIMIT_NOFILE, &m_previous);
    rlimit lowered = m_previous;
    // Descriptors below the highest one may be free, so the open ones are counted.
    lowered.rlim_cur = static_cast<rlim_t>(DescriptorReserve::OpenDescriptors() + spare);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
}

DescriptorLimit::~DescriptorLimit() {
    setrlimit(RLIMIT_NOFILE, &m_previous);
}
