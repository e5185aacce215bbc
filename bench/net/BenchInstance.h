#pragma once

#include <memory>
#include <set>

#include "platform/Afx.h"
#include "ui/KestrovaDlg.h"

// One instance of the program in this process, listening and scanning from
// a loopback address of its own, its contact window modeless. It reads the
// settings file of the current directory when it starts.
class BenchInstance {
  public:
    explicit BenchInstance(const CString& address);
    ~BenchInstance();
    BenchInstance(const BenchInstance&) = delete;
    BenchInstance& operator=(const BenchInstance&) = delete;

    CKestrovaDlg& Dlg() { return *m_dlg; }
    const CString& Address() const { return m_address; }
    // The contact window hides when the scan runs (it minimises instead when
    // no tray can take it).
    bool HasScanned() const { return !m_dlg->IsWindowVisible() || m_dlg->IsIconic(); }
    // The peer addresses of the listed connections, each once.
    std::set<CString> ListedAddresses() const;

  private:
    CString m_address;
    std::unique_ptr<CKestrovaDlg> m_dlg;
};
