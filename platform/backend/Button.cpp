/*
 * Clicks enabled buttons from code; a group box fails the cast.
 */
#include "platform/Button.h"

#include <QAbstractButton>

void CButton::Click() {
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd);
    if (button != nullptr && button->isEnabled()) button->click();
}
