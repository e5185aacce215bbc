/*
 * Carries out the list box calls on the toolkit's list widget, which holds all the lines and the
 * selection; nothing is cached here. Each method casts the window handle anew, and a handle that
 * is null or not a list gives LB_ERR, empty text or no action.
 */
#include "platform/ListBox.h"

#include <QListWidget>

namespace {

QListWidget* ListOf(QWidget* widget) {
    return qobject_cast<QListWidget*>(widget);
}

}  // namespace

void CListBox::ResetContent() {
    if (QListWidget* list = ListOf(m_hWnd)) list->clear();
}

int CListBox::AddString(const CString& text) {
    QListWidget* list = ListOf(m_hWnd);
    if (list == nullptr) return LB_ERR;
    list->addItem(QString::fromStdString(text));
    // The new line was appended, so its index is the count less one.
    return list->count() - 1;
}

// Takes out the one line; the others keep their order and the selection
// stays on the line it was on.
int CListBox::DeleteString(int nIndex) {
    QListWidget* list = ListOf(m_hWnd);
    if (list == nullptr || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete list->takeItem(nIndex);
    return list->count();
}

int CListBox::GetCurSel() const {
    const QListWidget* list = ListOf(m_hWnd);
    if (list == nullptr) return LB_ERR;
    // Asks for the selected items and not the current row, because clearSelection in SetCurSel
    // leaves the current row in place.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.first());
}

// -1 clears the selection and, as the window system does, answers LB_ERR.
int CListBox::SetCurSel(int nSelect) {
    QListWidget* list = ListOf(m_hWnd);
    if (list == nullptr || nSelect < -1 || nSelect >= list->count()) return LB_ERR;
    if (nSelect == -1) {
        list->clearSelection();
        return LB_ERR;
    }
    list->setCurrentRow(nSelect);
    return nSelect;
}

int CListBox::GetCount() const {
    const QListWidget* list = ListOf(m_hWnd);
    return list == nullptr ? LB_ERR : list->count();
}

void CListBox::GetText(int nIndex, CString& text) const {
    const QListWidget* list = ListOf(m_hWnd);
    // The widget answers null for an index out of range, which then gives empty text.
    const QListWidgetItem* item = list == nullptr ? nullptr : list->item(nIndex);
    text = item == nullptr ? CString() : item->text().toStdString();
}
