/*
 * Asks Qt's accessibility layer for the role of several windows and compares it with the role a
 * screen reader should meet. The frame role has to reach dialogs made as windows while plain
 * dialogs and message boxes keep theirs.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "chat/ChatWindow.h"
#include "chat/NormalWindowAccessibility.h"

namespace {

struct WindowCase {
    const char* name;
    // A factory rather than a widget, so that each window is created inside the loop, after
    // ShowDialogWindowsAsFrames has run.
    std::function<std::unique_ptr<QWidget>()> make;
    QAccessible::Role role;
};

// A screen reader meets the program's windows as frames, and every other
// dialog as the toolkit shows it.
TEST(NormalWindowAccessibilityTest, ShowsOnlyDialogsMadeAsWindowsAsFrames) {
    ShowDialogWindowsAsFrames();
    const WindowCase cases[] = {
        {"a chat window", [] { return std::make_unique<ChatWindow>("127.0.0.2", nullptr); },
         QAccessible::Window},
        {"a dialog made as a window", [] { return std::make_unique<QDialog>(nullptr, Qt::Window); },
         QAccessible::Window},
        {"a plain dialog", [] { return std::make_unique<QDialog>(); }, QAccessible::Dialog},
        {"a message box",
         [] { return std::make_unique<QMessageBox>(QMessageBox::Warning, "Kestrova", "text"); },
         QAccessible::AlertMessage},
    };
    for (const WindowCase& windowCase : cases) {
        SCOPED_TRACE(windowCase.name);
        const std::unique_ptr<QWidget> window = windowCase.make();
        // Qt owns the returned interface and drops it with its widget, so the test must not delete
        // it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.get());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), windowCase.role);
    }
}

}  // namespace
