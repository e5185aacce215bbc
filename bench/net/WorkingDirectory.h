#pragma once

#include <filesystem>
#include <string>

// A fresh working directory holding a settings file, current while the
// object lives; the previous one comes back and the directory goes after.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& settings);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_directory;
};
