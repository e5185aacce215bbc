#pragma once

#include <string>

// While the toolkit starts, it looks once into the user's runtime directory
// (XDG_RUNTIME_DIR) to learn whether it runs in a sandbox. Where none is set,
// as under ssh -X, it would print a warning and make a directory in /tmp that
// stays. For that look it is lent an empty private directory instead; when
// the loan ends, the directory is removed and the variable unset again, so
// that nothing else of the program sees a runtime directory that is not the
// user's.
class RuntimeDirectoryLoan {
  public:
    RuntimeDirectoryLoan();
    ~RuntimeDirectoryLoan();
    RuntimeDirectoryLoan(const RuntimeDirectoryLoan&) = delete;
    RuntimeDirectoryLoan& operator=(const RuntimeDirectoryLoan&) = delete;

  private:
    // Empty when the user has a runtime directory, or none could be made.
    std::string m_directory;
};
