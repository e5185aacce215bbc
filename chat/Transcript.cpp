#include "chat/Transcript.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "chat/ShownText.h"

namespace {

QColor SideColour(Transcript::Side side) {
    return side == Transcript::Side::Own ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

QTextCharFormat Format(const QColor& colour, bool bold) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    return format;
}

QTextCharFormat NoticeFormat() {
    return Format(QColor(128, 128, 128), false);
}

// A new paragraph at the end holding text in one format; none for no text.
// Returns a cursor at its end.
QTextCursor AddParagraph(QTextDocument* document, const QString& text,
                         const QTextCharFormat& format) {
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    if (!text.isEmpty()) cursor.insertText(text, format);
    return cursor;
}

}  // namespace

Transcript::Transcript(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // A caret that the keyboard moves, so that the conversation can be read
    // line by line, and a screen reader follows it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { RangeChanged(maximum); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != verticalScrollBar()->maximum()) m_keepEnd = false;
    });
}

// The mark place stays before what is written at it, so that the text
// paragraph and the mark itself go after it.
QTextCursor Transcript::AddEntry(const QString& sender, Side side, QByteArrayView text) {
    m_keepEnd = false;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    QTextCursor markPlace =
        AddParagraph(document(), sender + QStringLiteral(" says:"), Format(SideColour(side), true));
    markPlace.setKeepPositionOnInsert(true);
    AddParagraph(document(), ShownText(text), Format(SideColour(side), false));
    cursor.endEditBlock();
    return markPlace;
}

void Transcript::AddNotice(const QString& text) {
    m_keepEnd = false;
    AddParagraph(document(), text, NoticeFormat());
}

// The mark follows "says:" after a dash, so that a copy and a screen reader
// keep it apart from the sender's name. Only the mark place's position
// counts: its anchor moved along with the text added after it.
void Transcript::ReplaceMark(const QTextCursor& markPlace, const QString& mark) {
    const QTextBlock line = markPlace.block();
    const qreal heightBefore = document()->documentLayout()->blockBoundingRect(line).height();
    QTextCursor cursor(document());
    cursor.setPosition(markPlace.position());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!mark.isEmpty()) cursor.insertText(QStringLiteral(" \u2014 ") + mark, NoticeFormat());
    cursor.endEditBlock();
    KeepTextInViewAfter(line, heightBefore);
}

// The paragraphs after the first are entries and notices; a removal from the
// start leaves the first in their place.
bool Transcript::IsTakenOut(const QTextCursor& markPlace) {
    return markPlace.blockNumber() == 0;
}

// A paragraph above the view that now takes more or fewer lines would move
// what the user reads: the view moves with it. A view kept at its end stays
// there by itself.
void Transcript::KeepTextInViewAfter(const QTextBlock& changed, qreal heightBefore) {
    QScrollBar* scrollBar = verticalScrollBar();
    const QRectF now = document()->documentLayout()->blockBoundingRect(changed);
    if (m_keepEnd || now.top() >= scrollBar->value()) return;
    scrollBar->setValue(scrollBar->value() + qRound(now.height() - heightBefore));
}

// The caret is where reading with the keyboard starts: the newest entry,
// unless the user is reading with it or has selected text. Text added at the
// end carries a caret that is there along, so it seldom has to move.
void Transcript::ScrollToEnd() {
    const QTextCursor caret = textCursor();
    if (!hasFocus() && !caret.atEnd() && !caret.hasSelection()) moveCursor(QTextCursor::End);
    m_keepEnd = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMimeData* Transcript::createMimeDataFromSelection() const {
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// A view at its end before the change of size is kept at its end; one the
// user has scrolled up stays where it is.
void Transcript::resizeEvent(QResizeEvent* event) {
    const QScrollBar* scrollBar = verticalScrollBar();
    if (scrollBar->value() == scrollBar->maximum()) m_keepEnd = true;
    QTextEdit::resizeEvent(event);
    if (m_keepEnd) ScrollToEnd();
}

void Transcript::RangeChanged(int maximum) {
    if (m_keepEnd) verticalScrollBar()->setValue(maximum);
}

void Transcript::ReplaceLeadingParagraphs(int paragraphs, const QString& firstLine) {
    const QTextBlock first = document()->firstBlock();
    // Blocks count from 0 and the first line is block 0, so the block with number `paragraphs` is
    // the last to go. With 2, blocks 0 to 2 are selected and the old block 3 becomes block 1.
    const QTextBlock last = document()->findBlockByNumber(paragraphs);
    if (paragraphs <= 0 || !last.isValid()) return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(first.position());
    // A block's length includes its separator; leaving that out keeps one empty block to hold
    // firstLine.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(firstLine, QTextCharFormat());
    cursor.endEditBlock();
}
