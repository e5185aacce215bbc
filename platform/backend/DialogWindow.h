#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <optional>

#include "platform/Afx.h"

class CDialog;
class QPushButton;

// The toolkit window of a CDialog. It turns the window's events into the
// dialog's handlers: Enter, Escape and the close box into commands, size and
// state changes into OnSize. It never closes by itself; only its CDialog
// destroys it.
class DialogWindow : public QDialog {
    Q_OBJECT

  public:
    DialogWindow(CDialog& dialog, QWidget* owner, Qt::WindowFlags flags);

    CDialog* Dialog() const { return m_pDialog; }
    // From now on no event reaches the dialog object.
    void Detach() { m_pDialog = nullptr; }
    // Sizes the client area; OnSize reports changes from this size on.
    void SetInitialClientSize(const QSize& size);
    // Not transient for its owner in the window manager's eyes, which would
    // iconify it with the owner even when the program keeps it shown.
    void StandAlone();
    // Minimised by the program in place of hiding: owned windows stay shown.
    void MinimizeKeepingOwnedShown();
    // Reports the current size to OnSize even when it has not changed, so
    // that the dialog's own layout holds from the first show.
    void ReportInitialSize();
    // Centres the window over its shown owner, else on the screen, within
    // the screen's available area; again once the window manager has framed it.
    void Place(const QWidget* owner);
    // The window stays where it is moved to: it is not centred again.
    void KeepPlace() { m_framePendingCentre.reset(); }
    // A command from a control or a key, as the dialog's OnCommand gets it.
    void Command(UINT nID, UINT nCode);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct SizeReport {
        UINT type;
        QSize size;
        bool operator==(const SizeReport&) const = default;
    };

    void PressEnter();
    QPushButton* DefaultButton() const;
    void ReportSize();
    void PlaceOnceFramed();
    void HideOwnedWindows();
    void ShowOwnedWindows();

    CDialog* m_pDialog;
    SizeReport m_lastReport{SIZE_RESTORED, QSize()};
    QList<QPointer<DialogWindow>> m_hiddenOwned;
    bool m_bKeepOwnedShown = false;
    // Until the window manager has framed the window, its frame is a guess:
    // the point it was centred on.
    std::optional<QPoint> m_framePendingCentre;
};
