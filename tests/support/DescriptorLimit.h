#pragma once

#include <sys/resource.h>

// Lowers the process's descriptor limit while it lives, so that only `spare`
// descriptors are left above the highest one in use; the limit comes back
// when it goes.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(int spare);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    rlimit m_previous{};
};
