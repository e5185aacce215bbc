#include "platform/Dialog.h"

#include <QEventLoop>
#include <QWidget>

#include "platform/backend/DialogBuilder.h"
#include "platform/backend/DialogWindow.h"
#include "platform/backend/ResourceLookup.h"

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The window may outlive the object for the rest of the event it is handling;
// it must not call back into a half-destroyed dialog.
CDialog::~CDialog() {
    if (auto* window = qobject_cast<DialogWindow*>(m_hWnd)) window->Detach();
}

int CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nIDTemplate);
    if (dialogTemplate == nullptr || IsWindow()) return -1;
    QEventLoop loop;
    m_pModalLoop = &loop;
    m_bModalEnded = false;
    m_nModalResult = -1;
    if (CreateIndirect(*dialogTemplate, m_pParentWnd) && !m_bModalEnded) {
        // A window destroyed along with its owner ends the run as well.
        QObject::connect(m_hWnd, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_pModalLoop = nullptr;
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(nIDTemplate);
    if (dialogTemplate == nullptr) return FALSE;
    m_nIDTemplate = nIDTemplate;
    return CreateIndirect(*dialogTemplate, pParentWnd);
}

// Without a parent the dialog is owned by the main window, unless it is the
// main window itself.
BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
    if (IsWindow()) return FALSE;
    const CWnd* owner = pParentWnd != nullptr ? pParentWnd : AfxGetMainWnd();
    QWidget* ownerWidget = owner != nullptr && owner != this ? owner->GetSafeHwnd() : nullptr;
    BuildDialogWindow(*this, dialogTemplate, ownerWidget);
    if (m_pModalLoop != nullptr && ownerWidget != nullptr) {
        m_hWnd->setWindowModality(Qt::WindowModal);
    } else if (auto* window = qobject_cast<DialogWindow*>(m_hWnd);
               window != nullptr && ownerWidget != nullptr) {
        window->StandAlone();
    }
    const BOOL focusFirstTabStop = OnInitDialog();
    if (IsWindow()) SettleLayout(ownerWidget);
    if (focusFirstTabStop && IsWindow()) FocusFirstTabStop(dialogTemplate);
    if (IsWindow() && (dialogTemplate.style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return IsWindow();
}

// The dialog's own layout and smallest size hold from the first show, and the
// window opens within the screen.
void CDialog::SettleLayout(const QWidget* ownerWidget) {
    MINMAXINFO info;
    OnGetMinMaxInfo(&info);
    m_hWnd->setMinimumSize(info.minTrackWidth, info.minTrackHeight);
    auto* window = qobject_cast<DialogWindow*>(m_hWnd);
    if (window == nullptr) return;
    window->ReportInitialSize();
    window->Place(ownerWidget);
}

void CDialog::FocusFirstTabStop(const DialogTemplate& dialogTemplate) {
    for (const ControlTemplate& item : dialogTemplate.controls) {
        if (!(item.style & WS_TABSTOP) || !(item.style & WS_VISIBLE)) continue;
        CWnd* control = GetDlgItem(item.id);
        if (control == nullptr || !control->IsWindowEnabled()) continue;
        control->SetFocus();
        return;
    }
}

// A modal run ends its loop; a modeless dialog only hides.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (m_pModalLoop != nullptr) {
        EndModalLoop();
    } else if (IsWindow()) {
        m_hWnd->hide();
    }
}

void CDialog::EndModalLoop() {
    m_bModalEnded = true;
    m_pModalLoop->quit();
}

BOOL CDialog::DestroyWindow() {
    if (m_pModalLoop != nullptr) EndModalLoop();
    return CWnd::DestroyWindow();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.m_bFailed;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(UINT nID, UINT nCode) {
    if (nID == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (nID == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return CWnd::OnCommand(nID, nCode);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}
