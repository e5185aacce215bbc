#include "chat/CutNotice.h"

#include <QLineEdit>

#include "chat/Utf8LimitValidator.h"

namespace {

// The most bytes one character takes in UTF-8.
constexpr int kLongestCharacterBytes = 4;

}  // namespace

CutNotice::CutNotice(const QLineEdit& box, const Utf8LimitValidator& limit, QWidget* parent)
    : QLabel(QStringLiteral("A message holds at most %1 bytes: what did not fit was left out.")
                 .arg(limit.Limit()),
             parent),
      m_limitBytes(limit.Limit()) {
    setWordWrap(true);
    hide();
    connect(&limit, &Utf8LimitValidator::Cut, this, &QWidget::show);
    connect(&box, &QLineEdit::textChanged, this, &CutNotice::HideWhenThereIsRoom);
}

void CutNotice::HideWhenThereIsRoom(const QString& text) {
    if (text.toUtf8().size() + kLongestCharacterBytes <= m_limitBytes) hide();
}
