#include "platform/backend/DialogWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <utility>

#include "platform/Dialog.h"
#include "platform/backend/HandlerScope.h"
#include "platform/backend/WindowPlacement.h"

DialogWindow::DialogWindow(CDialog& dialog, QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), m_pDialog(&dialog) {}

void DialogWindow::SetInitialClientSize(const QSize& size) {
    resize(size);
    m_lastReport = SizeReport{SIZE_RESTORED, size};
}

void DialogWindow::StandAlone() {
    winId();
    if (QWindow* window = windowHandle()) window->setTransientParent(nullptr);
}

void DialogWindow::MinimizeKeepingOwnedShown() {
    m_bKeepOwnedShown = true;
    setWindowState(windowState() | Qt::WindowMinimized);
    m_bKeepOwnedShown = false;
}

void DialogWindow::ReportInitialSize() {
    m_lastReport = SizeReport{SIZE_RESTORED, QSize()};
    ReportSize();
}

void DialogWindow::Command(UINT nID, UINT nCode) {
    HandlerScope scope;
    if (m_pDialog != nullptr) m_pDialog->OnCommand(nID, nCode);
}

bool DialogWindow::event(QEvent* event) {
    HandlerScope scope;
    return QDialog::event(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        PressEnter();
    } else if (plain && event->key() == Qt::Key_Escape) {
        Command(IDCANCEL, BN_CLICKED);
    } else {
        event->ignore();
    }
}

// Enter clicks the default button; a disabled default button takes it
// without effect. Without a default button Enter is the OK command.
void DialogWindow::PressEnter() {
    if (QPushButton* button = DefaultButton()) {
        if (button->isEnabled()) button->click();
        return;
    }
    Command(IDOK, BN_CLICKED);
}

QPushButton* DialogWindow::DefaultButton() const {
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault()) return button;
    }
    return nullptr;
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    Command(IDCANCEL, BN_CLICKED);
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ReportSize();
}

void DialogWindow::Place(const QWidget* owner) {
    m_framePendingCentre = PlaceWindow(this, owner);
}

// The show event comes before the toolkit has put the window where it was
// moved to: the frame is looked at once the show has ended.
void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &DialogWindow::PlaceOnceFramed);
}

void DialogWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    PlaceOnceFramed();
}

// The frame is known after the show where the platform draws it, else at the
// first move after the window manager has framed the window: the window is
// then centred again with it and kept within the screen's available area.
// Later moves are the user's.
void DialogWindow::PlaceOnceFramed() {
    if (!m_framePendingCentre || !isVisible() || frameGeometry() == geometry()) return;
    const QPoint centre = *std::exchange(m_framePendingCentre, std::nullopt);
    PlaceFramedWindow(this, centre);
}

// Owned windows hide while their owner is minimised and come back with it.
void DialogWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
    if (!wasMinimized && isMinimized() && !m_bKeepOwnedShown) HideOwnedWindows();
    if (wasMinimized && !isMinimized()) ShowOwnedWindows();
    ReportSize();
}

// Reports the client size when it or the window's state has changed since the
// last report; a minimised window reports no size.
void DialogWindow::ReportSize() {
    SizeReport report{SIZE_RESTORED, size()};
    if (isMinimized()) {
        report = SizeReport{SIZE_MINIMIZED, QSize(0, 0)};
    } else if (isMaximized()) {
        report.type = SIZE_MAXIMIZED;
    }
    if (report == m_lastReport) return;
    m_lastReport = report;
    HandlerScope scope;
    if (m_pDialog != nullptr)
        m_pDialog->OnSize(report.type, report.size.width(), report.size.height());
}

void DialogWindow::HideOwnedWindows() {
    for (DialogWindow* owned : findChildren<DialogWindow*>(Qt::FindDirectChildrenOnly)) {
        if (!owned->isVisible()) continue;
        owned->hide();
        m_hiddenOwned.append(owned);
    }
}

void DialogWindow::ShowOwnedWindows() {
    for (const QPointer<DialogWindow>& owned : std::exchange(m_hiddenOwned, {})) {
        if (owned != nullptr && owned->Dialog() != nullptr) owned->show();
    }
}
