/*
 * Turns a dialog template into a DialogWindow with one child widget per control. Each widget is a
 * child of the window, while its CWnd wrapper is handed to the dialog. Template coordinates are
 * scaled by the application font. Clicks and double clicks travel through DialogWindow::Command to
 * the dialog's OnCommand.
 */
#include "platform/backend/DialogBuilder.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <vector>

#include "platform/Button.h"
#include "platform/Dialog.h"
#include "platform/Edit.h"
#include "platform/ListBox.h"
#include "platform/RichEditCtrl.h"
#include "platform/backend/DialogUnits.h"
#include "platform/backend/DialogWindow.h"
#include "platform/backend/WndInternals.h"

namespace {

Qt::WindowFlags WindowFlagsFor(UINT style) {
    // CustomizeWindowHint switches off Qt's default decorations, so that just those named by the
    // style are requested.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // WS_CAPTION combines several bits, WS_BORDER among them. A plain non-zero test would give a
    // title bar to a window that only has a border.
    if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

std::unique_ptr<CWnd> MakeListBox(DialogWindow* window, int id) {
    auto* list = new QListWidget(window);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every line is one line of text: the view takes the first one's height
    // for all, instead of measuring each line again whenever one is added.
    list->setUniformItemSizes(true);
    // The window is the connection's context object, so the captured pointer is not used after the
    // window is gone.
    QObject::connect(list, &QListWidget::itemDoubleClicked, window,
                     [window, id] { window->Command(static_cast<UINT>(id), LBN_DBLCLK); });
    auto control = std::make_unique<CListBox>();
    WndInternals::Attach(*control, list, id);
    return control;
}

std::unique_ptr<CWnd> MakeEdit(DialogWindow* window, const ControlTemplate& item) {
    auto* edit = new QLineEdit(QString::fromUtf8(item.text), window);
    edit->setReadOnly((item.style & ES_READONLY) != 0);
    edit->setFrame((item.style & WS_BORDER) != 0);
    auto control = std::make_unique<CEdit>();
    WndInternals::Attach(*control, edit, item.id);
    control->SetLimitText(CEdit::kDefaultLimit);
    return control;
}

std::unique_ptr<CWnd> MakeButton(DialogWindow* window, const ControlTemplate& item) {
    auto* button = new QPushButton(QString::fromUtf8(item.text), window);
    // Qt makes push buttons in a dialog auto-default, which would let the focused one become the
    // default. DialogWindow looks for the default button when Enter is pressed, so only the
    // template may choose it.
    button->setAutoDefault(false);
    // The low four bits are one number, not separate flags: BS_DEFPUSHBUTTON is 1, and a type of 3
    // contains that bit without being a default button.
    button->setDefault((item.style & 0xF) == BS_DEFPUSHBUTTON);
    QObject::connect(button, &QPushButton::clicked, window, [window, id = item.id] {
        window->Command(static_cast<UINT>(id), BN_CLICKED);
    });
    auto control = std::make_unique<CButton>();
    WndInternals::Attach(*control, button, item.id);
    return control;
}

// A group box is wrapped as a CButton, as in the window system, where it is a kind of button. No
// click is connected.
std::unique_ptr<CWnd> MakeGroupBox(DialogWindow* window, const ControlTemplate& item) {
    auto control = std::make_unique<CButton>();
    WndInternals::Attach(*control, new QGroupBox(QString::fromUtf8(item.text), window), item.id);
    return control;
}

std::unique_ptr<CWnd> MakeRichEdit(DialogWindow* window, int id) {
    auto control = std::make_unique<CRichEditCtrl>();
    // CreateView supplies the widget here, unlike the other makers, which create one and attach
    // it.
    WndInternals::CreateView(*control, window, id);
    return control;
}

std::unique_ptr<CWnd> MakeControl(DialogWindow* window, const ControlTemplate& item) {
    switch (item.controlClass) {
        case ControlClass::ListBox:
            return MakeListBox(window, item.id);
        case ControlClass::GroupBox:
            return MakeGroupBox(window, item);
        case ControlClass::Edit:
            return MakeEdit(window, item);
        case ControlClass::Button:
            return MakeButton(window, item);
        case ControlClass::RichEdit:
            return MakeRichEdit(window, item.id);
    }
    return nullptr;
}

void PlaceControl(QWidget* widget, const ControlTemplate& item, const DialogUnits& units) {
    // Position and size are rounded separately, so edges can differ by a pixel. With a character
    // width of 7, x 3 and cx 3 become 5 and 5, ending at 10, although 6 units alone give 11.
    widget->setGeometry(units.ToPixelsX(item.x), units.ToPixelsY(item.y), units.ToPixelsX(item.cx),
                        units.ToPixelsY(item.cy));
    // Tab then passes over the control but a click still focuses it. A widget that takes no focus
    // at all stays that way.
    if (!(item.style & WS_TABSTOP) && widget->focusPolicy() != Qt::NoFocus) {
        widget->setFocusPolicy(Qt::ClickFocus);
    }
    // An explicit hide keeps the control hidden when its parent window is shown later.
    if (!(item.style & WS_VISIBLE)) widget->hide();
}

}  // namespace

void BuildDialogWindow(CDialog& dialog, const DialogTemplate& dialogTemplate, QWidget* owner) {
    auto* window = new DialogWindow(dialog, owner, WindowFlagsFor(dialogTemplate.style));
    window->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    const DialogUnits units = DialogUnits::OfFont(QApplication::font());
    const QSize clientSize(units.ToPixelsX(dialogTemplate.cx), units.ToPixelsY(dialogTemplate.cy));
    window->SetInitialClientSize(clientSize);
    if (!(dialogTemplate.style & WS_THICKFRAME)) window->setFixedSize(clientSize);
    WndInternals::Attach(dialog, window);
    // The first control of the template lies on top, as it does in the window system.
    for (const ControlTemplate& item : dialogTemplate.controls) {
        std::unique_ptr<CWnd> control = MakeControl(window, item);
        QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
        // A control without a widget is left out of the dialog, and its wrapper is destroyed at
        // the end of this pass.
        if (widget == nullptr) continue;
        PlaceControl(widget, item, units);
        // Qt puts a new sibling on top, so each one is moved beneath those made before it.
        widget->lower();
        WndInternals::AddControl(dialog, std::move(control));
    }
}
