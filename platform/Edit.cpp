/*
 * Keeps the byte limit in a validator on the QLineEdit, not in CEdit, so GetLimitText reads back
 * what SetLimitText installed.
 */
#include "platform/Edit.h"

#include <QLineEdit>

#include "platform/Utf8LimitValidator.h"

namespace {

// The largest limit there is.
constexpr UINT kLargestLimit = 0x7FFFFFFE;

}  // namespace

// Zero lifts the limit as far as it goes.
void CEdit::SetLimitText(UINT nMax) {
    auto* edit = qobject_cast<QLineEdit*>(m_hWnd);
    if (edit == nullptr) return;
    const UINT limit = nMax == 0 || nMax > kLargestLimit ? kLargestLimit : nMax;
    const QValidator* previous = edit->validator();
    edit->setValidator(new Utf8LimitValidator(static_cast<int>(limit), edit->text(), edit));
    // setValidator does not delete the validator it replaces; without this, old ones would pile up
    // as long as the edit lives.
    delete previous;
}

UINT CEdit::GetLimitText() const {
    auto* edit = qobject_cast<const QLineEdit*>(m_hWnd);
    const auto* validator =
        edit == nullptr ? nullptr : qobject_cast<const Utf8LimitValidator*>(edit->validator());
    return validator == nullptr ? kDefaultLimit : static_cast<UINT>(validator->Limit());
}
