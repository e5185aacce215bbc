/*
 * Drives a list box inside a real dialog and checks its lines, its single selection and the notice
 * that a double-click sends. Both tests create the contacts dialog and fetch the list by its id.
 * The second sends mouse events to the toolkit's own widget, as a user's would come, and reads the
 * outcome from what the dialog recorded.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <string>

#include "platform/ListBox.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingDialog.h"

namespace {

TEST(ListBoxTest, KeepsLinesInOrderWithOneSelection) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_CONTACT_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    EXPECT_EQ(list->AddString("127.0.0.3"), 0);
    EXPECT_EQ(list->AddString("127.0.0.1"), 1);
    EXPECT_EQ(list->AddString("127.0.0.2"), 2);
    EXPECT_EQ(list->GetCount(), 3);
    CString text;
    list->GetText(1, text);
    EXPECT_EQ(text, "127.0.0.1") << "unsorted";
    list->GetText(3, text);
    EXPECT_EQ(text, "");

    EXPECT_EQ(list->SetCurSel(2), 2);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->SetCurSel(1), 1);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->SetCurSel(3), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);

    list->SetCurSel(0);
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
}

TEST(ListBoxTest, DoubleClickOnALineNotifiesTheDialogWithThatLineSelected) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_CONTACT_LIST));
    list->AddString("127.0.0.3");
    list->AddString("127.0.0.4");
    auto* widget = qobject_cast<QListWidget*>(list->GetSafeHwnd());
    // -2 is neither an index nor LB_ERR, so a handler that never ran can be told from one that
    // found nothing selected.
    int selectedAtDoubleClick = -2;
    dialog.onCommand = [&] { selectedAtDoubleClick = list->GetCurSel(); };

    ASSERT_TRUE(RunEventsUntil([&] { return widget->visualItemRect(widget->item(1)).isValid(); }));
    const QPoint second = widget->visualItemRect(widget->item(1)).center();
    // The toolkit's double-click comes after the press and release of a first click.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    using Command = RecordingDialog::Command;
    EXPECT_EQ(dialog.commands, (std::vector<Command>{{IDC_CONTACT_LIST, LBN_DBLCLK}}));
    EXPECT_EQ(selectedAtDoubleClick, 1);
}

}  // namespace
