/*
 * Makes a uniquely named directory under the system's temporary path and moves the whole process
 * into it until the object is destroyed.
 */
#include "bench/net/WorkingDirectory.h"

#include <stdlib.h>

#include <fstream>

#include "bench/net/Report.h"

WorkingDirectory::WorkingDirectory(const std::string& settings)
    : m_previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a working directory");
    m_directory = pattern;
    std::ofstream(m_directory / "settings.Kestrova") << settings;
    std::filesystem::current_path(m_directory);
}

WorkingDirectory::~WorkingDirectory() {
    // The process leaves the directory first, so that it is not left standing in a removed one.
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_directory);
}
