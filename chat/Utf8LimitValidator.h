#pragma once

#include <QString>
#include <QValidator>

// Keeps a line edit's text on one line and within a number of UTF-8 bytes.
// A line break that comes in (pasted or dropped) becomes one space, so that
// the box shows what will be sent. Text that would pass the limit is cut
// where it is inserted, at a character boundary, so that a long paste fills
// the box and a keystroke into a full box is refused; either is reported as
// a cut. A change that does not make the text longer is always taken.
class Utf8LimitValidator : public QValidator {
    Q_OBJECT

  public:
    Utf8LimitValidator(int limit, const QString& current, QObject* parent);

    int Limit() const { return m_limit; }
    State validate(QString& input, int& pos) const override;

  signals:
    // Some of what came in did not fit and was left out.
    void Cut() const;

  private:
    int m_limit;
    // The text as last accepted, to tell what a change inserted.
    mutable QString m_accepted;
};
