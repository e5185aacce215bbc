#pragma once

#include <QByteArrayView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

// The conversation of a chat window. An entry is a bold line "<sender> says:"
// and a paragraph with the message text, both in the colour of the sender's
// side; the sender line may end in a grey mark of the program's own, and a
// notice is one grey paragraph of the program's own. Text is always
// inserted as text with a character format, so nothing a peer sends is ever
// read as formatting. Each paragraph takes its direction from its first
// strong character, so that Arabic or Hebrew reads right to left.
class Transcript : public QTextEdit {
    Q_OBJECT

  public:
    enum class Side { Peer, Own };

    // Paragraphs that one entry adds: the sender line and the text.
    static constexpr int kEntryParagraphs = 2;

    explicit Transcript(QWidget* parent = nullptr);

    // Adds an entry at the end; the view stays where it is until ScrollToEnd.
    // Returns the place of the entry's mark, after "says:".
    QTextCursor AddEntry(const QString& sender, Side side, QByteArrayView text);
    // Puts the mark (none when empty) in place of the one at markPlace; the
    // text in view stays where it is.
    void ReplaceMark(const QTextCursor& markPlace, const QString& mark);
    // Whether the entry of the mark place was taken out from the start.
    static bool IsTakenOut(const QTextCursor& markPlace);
    void AddNotice(const QString& text);
    // Puts the end in view, whatever the user had scrolled to, and keeps it
    // there until the user scrolls away or an entry is added; the caret goes
    // there while the transcript does not have the keyboard.
    void ScrollToEnd();
    // Takes out the first paragraphs after the empty first line, which then
    // says `firstLine`.
    void ReplaceLeadingParagraphs(int paragraphs, const QString& firstLine);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // A copy is the selected text alone. The toolkit's own copy takes a
    // fragment of the document and its HTML as well, which for a transcript
    // that a flood filled costs more than the transcript itself.
    QMimeData* createMimeDataFromSelection() const override;

  private:
    void RangeChanged(int maximum);
    void KeepTextInViewAfter(const QTextBlock& changed, qreal heightBefore);

    // The end stays in view while the text is laid out again: the toolkit
    // lays out a long text in steps after a change, each of which moves the
    // end further down.
    bool m_keepEnd = false;
};
