#include "platform/RichEditCtrl.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QtMath>
#include <algorithm>

#include "platform/backend/LineIndex.h"
#include "platform/backend/RtfReader.h"
#include "platform/backend/TextInsertion.h"
#include "platform/backend/TextLines.h"
#include "platform/backend/WndInternals.h"

namespace {

QTextEdit* View(QWidget* widget) {
    return qobject_cast<QTextEdit*>(widget);
}

bool IsRtf(const CString& text) {
    return text.rfind("{\\rtf", 0) == 0;
}

// Lines of the transcript are expected to be at most this high; the scrolling
// of the chat window counts on it.
constexpr int kMaxLineHeight = 14;

// The toolkit's font at the size of the dialogs' 8-point font, made smaller
// if its lines would still be higher than expected.
QFont TranscriptFont(QFont font) {
    int pixels = 11;
    font.setPixelSize(pixels);
    while (QFontMetrics(font).lineSpacing() > kMaxLineHeight && pixels > 6) {
        font.setPixelSize(--pixels);
    }
    return font;
}

int ClampPosition(long position, int end) {
    if (position < 0 || position > end) return end;
    return static_cast<int>(position);
}

}  // namespace

CRichEditCtrl::CRichEditCtrl() : m_lines(std::make_unique<LineIndex>()) {}

CRichEditCtrl::~CRichEditCtrl() = default;

void CRichEditCtrl::CreateView(QWidget* parent, int nID) {
    auto* view = new QTextEdit(parent);
    view->setFont(TranscriptFont(view->font()));
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each paragraph takes its direction from its first strong character, so
    // that Arabic or Hebrew reads right to left.
    QTextOption option = view->document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    view->document()->setDefaultTextOption(option);
    WndInternals::Attach(*this, view, nID);
    m_countedWidth.reset();
}

// A negative start puts the insertion point at the end; a negative end
// selects to the end.
void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    m_nSelStart = nStartChar;
    m_nSelEnd = nStartChar < 0 ? -1 : nEndChar;
}

// The view keeps no undo history, so bCanUndo changes nothing.
void CRichEditCtrl::ReplaceSel(const CString& text, BOOL /*bCanUndo*/) {
    QTextEdit* view = View(m_hWnd);
    if (view == nullptr) return;
    QTextDocument* document = view->document();
    const int end = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(ClampPosition(m_nSelStart, end));
    cursor.setPosition(ClampPosition(m_nSelEnd, end), QTextCursor::KeepAnchor);
    const int firstBlock = document->findBlock(cursor.selectionStart()).blockNumber();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (IsRtf(text)) {
        InsertParagraphs(cursor, CRtfReader::Read(text));
    } else {
        InsertPlainText(cursor, text);
    }
    cursor.endEditBlock();
    m_nSelStart = m_nSelEnd = cursor.position();
    CountLinesFrom(firstBlock);
}

void CRichEditCtrl::ReplaceLeadingParagraphs(int nParagraphs, const CString& firstLine) {
    QTextEdit* view = View(m_hWnd);
    if (view == nullptr || nParagraphs <= 0) return;
    QTextDocument* document = view->document();
    const QTextBlock first = document->firstBlock();
    const QTextBlock last = document->findBlockByNumber(nParagraphs);
    if (!last.isValid()) return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(first.position() + first.length() - 1);
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(firstLine), QTextCharFormat());
    cursor.endEditBlock();
    m_nSelStart = m_nSelEnd = -1;
    m_lines->Clear();
    m_countedWidth.reset();
}

// Counts the blocks from firstBlock to the end, unless the layout changed
// since the last count: then the next query counts everything.
void CRichEditCtrl::CountLinesFrom(int firstBlock) {
    const QTextDocument* document = View(m_hWnd)->document();
    if (document->textWidth() != m_countedWidth) return;
    m_lines->ReplaceFrom(firstBlock, LaidOutLineCounts(*document, firstBlock));
}

void CRichEditCtrl::EnsureLinesCounted() const {
    const QTextDocument* document = View(m_hWnd)->document();
    if (document->textWidth() == m_countedWidth) return;
    m_lines->Clear();
    m_lines->ReplaceFrom(0, LaidOutLineCounts(*document, 0));
    m_countedWidth = document->textWidth();
}

// The formatting rectangle: the visible area less the document's margins.
void CRichEditCtrl::GetRect(CRect& rect) const {
    const QTextEdit* view = View(m_hWnd);
    if (view == nullptr) return;
    const int margin = qCeil(view->document()->documentMargin());
    const QRect area = view->viewport()->geometry().adjusted(margin, margin, -margin, -margin);
    rect = CRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

int CRichEditCtrl::GetLineCount() const {
    if (View(m_hWnd) == nullptr) return 0;
    EnsureLinesCounted();
    return m_lines->TotalLines();
}

int CRichEditCtrl::GetFirstVisibleLine() const {
    const QTextEdit* view = View(m_hWnd);
    if (view == nullptr) return 0;
    EnsureLinesCounted();
    return LineAtOffset(*view->document(), *m_lines, view->verticalScrollBar()->value());
}

// Moves the top of the view by whole lines; line 0 shows the top margin too.
// The view never scrolls further than its scroll bar allows, which keeps the
// last line in view.
void CRichEditCtrl::LineScroll(int nLines, int /*nChars*/) {
    QTextEdit* view = View(m_hWnd);
    if (view == nullptr || nLines == 0) return;
    const int first = GetFirstVisibleLine();
    const long long last = std::max(m_lines->TotalLines() - 1, 0);
    const auto target =
        static_cast<int>(std::clamp(static_cast<long long>(first) + nLines, 0LL, last));
    const int offset = target == 0 ? 0 : LineOffset(*view->document(), *m_lines, target);
    view->verticalScrollBar()->setValue(offset);
}

// With WBF_WORDWRAP lines break between words (and inside a word only when
// it is wider than the view); without it they break anywhere.
BOOL CRichEditCtrl::SetWordWrapMode(UINT uFlags) {
    QTextEdit* view = View(m_hWnd);
    if (view == nullptr) return FALSE;
    const bool words = (uFlags & WBF_WORDWRAP) != 0;
    view->setWordWrapMode(words ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                : QTextOption::WrapAnywhere);
    m_countedWidth.reset();
    return TRUE;
}

CString CRichEditCtrl::GetPlainText() const {
    const QTextEdit* view = View(m_hWnd);
    if (view == nullptr) return {};
    return view->toPlainText().toStdString();
}
