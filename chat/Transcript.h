#pragma once

#include <QByteArrayView>
#include <QTextEdit>

// The conversation of a chat window. An entry is a bold line "<sender> says:"
// and a paragraph with the message text, both in the colour of the sender's
// side; a notice is one grey paragraph of the program's own. Text is always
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
    void AddEntry(const QString& sender, Side side, QByteArrayView text);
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

  private:
    void RangeChanged(int maximum);

    // The end stays in view while the text is laid out again: the toolkit
    // lays out a long text in steps after a change, each of which moves the
    // end further down.
    bool m_keepEnd = false;
};
