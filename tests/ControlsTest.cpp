#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>
#include <string>

#include "platform/Edit.h"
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

// Loads limit into the message box through the dialog's data exchange.
class LimitedEditDialog : public RecordingDialog {
  public:
    explicit LimitedEditDialog(int limit) : m_limit(limit) {}
    CString m_strText;

  protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kTestEdit, m_strText);
        DDV_MaxChars(pDX, m_strText, m_limit);
    }

  private:
    int m_limit;
};

class EditLimitTest : public testing::Test {
  protected:
    void Open(int limit) {
        m_dialog = std::make_unique<LimitedEditDialog>(limit);
        ASSERT_TRUE(m_dialog->CreateIndirect(TestTemplate()));
        m_edit = qobject_cast<QLineEdit*>(m_dialog->GetDlgItem(kTestEdit)->GetSafeHwnd());
        ASSERT_NE(m_edit, nullptr);
    }
    size_t Bytes() const { return m_edit->text().toUtf8().size(); }

    std::unique_ptr<LimitedEditDialog> m_dialog;
    QLineEdit* m_edit = nullptr;
};

TEST_F(EditLimitTest, DataExchangeLimitsTheBoxTo4095Bytes) {
    Open(4095);
    EXPECT_EQ(dynamic_cast<CEdit*>(m_dialog->GetDlgItem(kTestEdit))->GetLimitText(), 4095u);
    m_edit->insert(QString(4095, 'k'));
    EXPECT_EQ(Bytes(), 4095u);
    QTest::keyClick(m_edit, Qt::Key_X);
    EXPECT_EQ(m_edit->text(), QString(4095, 'k')) << "a full box refuses a keystroke";
    EXPECT_TRUE(m_dialog->UpdateData(TRUE));
    EXPECT_EQ(m_dialog->m_strText, CString(4095, 'k'));

    m_edit->clear();
    m_edit->insert(QString(2048, QChar(0xE9)));  // 4096 bytes of é
    EXPECT_EQ(m_edit->text(), QString(2047, QChar(0xE9)));
    QTest::keyClick(m_edit, Qt::Key_A);
    EXPECT_EQ(Bytes(), 4095u);
    QTest::keyClick(m_edit, Qt::Key_B);
    EXPECT_EQ(Bytes(), 4095u);
    EXPECT_TRUE(m_edit->text().endsWith(QChar(0xE9) + QString("a")));
}

TEST_F(EditLimitTest, CutsInsertedTextAtACharacterBoundary) {
    struct CutCase {
        const char* name;
        const char* before;
        int cursor;
        int selected;  // characters selected from the cursor on, replaced by the insertion
        const char* inserted;
        const char* after;
        int cursorAfter;
    };
    // A limit of 10 bytes; é is 2 bytes, € 3 and the emoji 4 (two UTF-16 units).
    const CutCase cases[] = {
        {"Ascii", "", 0, 0, "abcdefghijkl", "abcdefghij", 10},
        {"TwoByte", "", 0, 0, "ééééééé", "ééééé", 5},
        {"TwoByteAfterOne", "", 0, 0, "aéééééé", "aéééé", 5},
        {"ThreeByte", "", 0, 0, "€€€€", "€€€", 3},
        {"SurrogatePairFits", "", 0, 0, "ab😀😀", "ab😀😀", 6},
        {"SurrogatePairCut", "", 0, 0, "abc😀😀", "abc😀", 5},
        {"InTheMiddle", "abcdef", 3, 0, "XYZWV", "abcXYZWdef", 7},
        {"IntoAFullBox", "abcdefghij", 4, 0, "X", "abcdefghij", 4},
        {"ReplacingASelection", "abcdefghij", 2, 3, "€€", "ab€fghij", 3},
    };
    Open(10);
    for (const CutCase& c : cases) {
        m_edit->setText(QString::fromUtf8(c.before));
        m_edit->setCursorPosition(c.cursor);
        if (c.selected > 0) m_edit->setSelection(c.cursor, c.selected);
        m_edit->insert(QString::fromUtf8(c.inserted));
        EXPECT_EQ(m_edit->text(), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(m_edit->cursorPosition(), c.cursorAfter) << c.name;
    }
}

// A one-line box shows a pasted line break as a space, and that is what it
// gives the program; a box that was never given a limit does so too.
TEST_F(EditLimitTest, PastedLineBreaksBecomeOneSpaceEach) {
    struct PasteCase {
        const char* name;
        const char* pasted;
        const char* shown;
    };
    const PasteCase cases[] = {
        {"LineFeed", "paragraph\nsecond line", "paragraph second line"},
        {"CarriageReturnLineFeed", "one\r\ntwo\r\n", "one two "},
        {"CarriageReturn", "one\rtwo", "one two"},
        {"TwoBreaks", "one\n\ntwo", "one  two"},
        {"UnicodeSeparators", "a\u2028b\u2029c\u0085d", "a b c d"},
    };
    Open(4095);
    for (const PasteCase& c : cases) {
        m_edit->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        m_edit->paste();
        EXPECT_EQ(m_edit->text(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(m_edit->cursorPosition(), m_edit->text().size()) << c.name;
        EXPECT_TRUE(m_dialog->UpdateData(TRUE)) << c.name;
        EXPECT_EQ(m_dialog->m_strText, CString(c.shown)) << c.name;
    }

    RecordingDialog unlimited;
    ASSERT_TRUE(unlimited.CreateIndirect(TestTemplate()));
    auto* edit = qobject_cast<QLineEdit*>(unlimited.GetDlgItem(kTestEdit)->GetSafeHwnd());
    QGuiApplication::clipboard()->setText("paragraph\nsecond line");
    edit->paste();
    EXPECT_EQ(edit->text(), "paragraph second line");
}

TEST_F(EditLimitTest, TextSetByTheProgramIsHeldToTheLimitToo) {
    Open(10);
    m_dialog->GetDlgItem(kTestEdit)->SetWindowText("0123456789AB");
    CString text;
    m_dialog->GetDlgItem(kTestEdit)->GetWindowText(text);
    EXPECT_EQ(text, "0123456789");
}

TEST_F(EditLimitTest, DataExchangeLoadsAndSavesAndFailsOnTooLongText) {
    Open(10);
    m_dialog->m_strText = "héllo";
    EXPECT_TRUE(m_dialog->UpdateData(FALSE));
    EXPECT_EQ(m_edit->text(), QString::fromUtf8("héllo"));
    m_edit->setText(QString::fromUtf8("wörld"));
    EXPECT_TRUE(m_dialog->UpdateData(TRUE));
    EXPECT_EQ(m_dialog->m_strText, "wörld");

    CDataExchange save(m_dialog.get(), TRUE);
    DDV_MaxChars(&save, CString(11, 'x'), 10);
    EXPECT_TRUE(save.m_bFailed);
    CString untouched = "kept";
    DDX_Text(&save, kTestEdit, untouched);
    EXPECT_EQ(untouched, "kept") << "an exchange stops at its first failure";

    CDataExchange missing(m_dialog.get(), TRUE);
    DDX_Text(&missing, 4242, untouched);
    EXPECT_TRUE(missing.m_bFailed);
}

}  // namespace
