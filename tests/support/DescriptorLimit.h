#pragma once

#include <sys/resource.h>

// Lowers the process's descriptor limit while it lives, so that only `spare`
// more descriptors can be opened; the limit comes back when it goes.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(int spare);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    rlimit m_previous{};
};
