#pragma once

class QFont;

// The scale of a dialog template: dialog units become pixels from the dialog
// font's average character width (a quarter of it per horizontal unit) and
// its height (an eighth per vertical unit).
class DialogUnits {
  public:
    // alphabetWidth: the pixel width of "A".."Z" followed by "a".."z".
    DialogUnits(int alphabetWidth, int lineHeight);
    static DialogUnits OfFont(const QFont& font);

    int CharWidth() const { return m_charWidth; }
    int CharHeight() const { return m_charHeight; }
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;

  private:
    int m_charWidth;
    int m_charHeight;
};

// number * numerator / denominator, rounded half away from zero.
int MulDiv(int number, int numerator, int denominator);
