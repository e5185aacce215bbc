#pragma once

#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"
#include "platform/Wnd.h"

// A dialog built from one of the program's dialog templates. Runs modally
// (DoModal, which owns a nested event loop until EndDialog) or modeless
// (Create). Enter ends in OnOK or clicks the default button, Escape and the
// close box end in OnCancel.
class QWidget;

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the window, runs OnInitDialog, shows it (centred, when the
    // template asks to be visible) and processes events until EndDialog.
    // Returns the value given to EndDialog. The window is destroyed before
    // it returns.
    int DoModal();
    // Creates the window modeless, owned by pParentWnd (or the main window)
    // and runs OnInitDialog. Shown only when the template is visible.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Creates the window from a template given directly: builds it, runs
    // OnInitDialog and shows it when the template asks for it. Modeless,
    // unless DoModal is running it.
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    // TRUE: controls into members; FALSE: members into controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL DestroyWindow() override;

    UINT TemplateId() const { return m_nIDTemplate; }

  protected:
    virtual void DoDataExchange(CDataExchange* pDX);

  private:
    void SettleLayout(const QWidget* ownerWidget);
    void FocusFirstTabStop(const DialogTemplate& dialogTemplate);
    void EndModalLoop();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    class QEventLoop* m_pModalLoop = nullptr;
    bool m_bModalEnded = false;
    int m_nModalResult = 0;
};
