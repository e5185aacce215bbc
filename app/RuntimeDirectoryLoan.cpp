#include "app/RuntimeDirectoryLoan.h"

#include <unistd.h>

#include <cstdlib>

RuntimeDirectoryLoan::RuntimeDirectoryLoan() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && *runtimeDir != '\0') return;
    const char* tmpDir = std::getenv("TMPDIR");
    std::string name = std::string(tmpDir != nullptr && *tmpDir != '\0' ? tmpDir : "/tmp") +
                       "/kestrova-runtime-XXXXXX";
    // Without a directory the toolkit warns as it would have; nothing else.
    if (mkdtemp(name.data()) == nullptr) return;
    m_directory = name;
    setenv("XDG_RUNTIME_DIR", m_directory.c_str(), 1);
}

// The toolkit only looks into the directory, so it is still empty.
RuntimeDirectoryLoan::~RuntimeDirectoryLoan() {
    if (m_directory.empty()) return;
    unsetenv("XDG_RUNTIME_DIR");
    rmdir(m_directory.c_str());
}
