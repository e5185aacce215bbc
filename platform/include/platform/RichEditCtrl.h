#pragma once

#include <memory>
#include <optional>

#include "platform/Wnd.h"

class LineIndex;

inline constexpr UINT WBF_WORDWRAP = 0x10;

// A read-only rich-text view. Text inserted with ReplaceSel that begins with
// "{\rtf" is read as RTF and inserted with its formatting; other text is
// inserted as it is. The line operations count laid-out lines, wrapped lines
// included. The operations are virtual so that a fake can stand in for tests.
class CRichEditCtrl : public CWnd {
  public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;

    virtual void SetSel(long nStartChar, long nEndChar);          // EM_EXSETSEL; -1, -1: the end
    virtual void ReplaceSel(const CString& text, BOOL bCanUndo);  // EM_REPLACESEL
    virtual void GetRect(CRect& rect) const;                      // EM_GETRECT
    virtual int GetLineCount() const;                             // EM_GETLINECOUNT
    virtual int GetFirstVisibleLine() const;                      // EM_GETFIRSTVISIBLELINE
    virtual void LineScroll(int nLines, int nChars = 0);          // EM_LINESCROLL
    virtual BOOL SetWordWrapMode(UINT uFlags);                    // EM_SETWORDWRAPMODE

    // Removes the nParagraphs paragraphs that follow the first one and puts
    // firstLine, as plain text, in place of the first one's text: old text
    // goes, and the line at the top says what went.
    virtual void ReplaceLeadingParagraphs(int nParagraphs, const CString& firstLine);

    // The plain text shown, for tests and screenshots.
    CString GetPlainText() const;

  private:
    friend class WndInternals;
    // Builds the view as a child of parent; called by the dialog that owns it.
    void CreateView(QWidget* parent, int nID);

    void CountLinesFrom(int firstBlock);
    void EnsureLinesCounted() const;

    long m_nSelStart = -1;
    long m_nSelEnd = -1;
    // The laid-out lines, kept up to date per insertion and counted anew
    // only when the layout width or the wrap mode has changed.
    std::unique_ptr<LineIndex> m_lines;
    mutable std::optional<double> m_countedWidth;
};
