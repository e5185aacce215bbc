#include "ui/OnlineContacts.h"

namespace {

// The rows of the contact list that the smallest window shows.
constexpr int kMinimumRows = 3;

}  // namespace

OnlineContacts::OnlineContacts() {
    setAccessibleName(QStringLiteral("Online contacts"));
    setAccessibleDescription(
        QStringLiteral("A double-click on a contact, or Enter, opens a chat with it"));
    // Every row is one line of text: the view takes the first one's height
    // for all, instead of measuring each row again whenever one is added.
    setUniformItemSizes(true);
    const QFontMetrics metrics = fontMetrics();
    setMinimumSize(minimumSizeHint() +
                   QSize(metrics.horizontalAdvance(QStringLiteral("255.255.255.255")),
                         kMinimumRows * metrics.height()));
    connect(this, &QListWidget::currentItemChanged, this, [](QListWidgetItem* current) {
        if (current != nullptr) current->setSelected(true);
    });
}

void OnlineContacts::Add(const QString& peerAddress) {
    if (!Lists(peerAddress)) m_rows.insert(peerAddress, new QListWidgetItem(peerAddress, this));
}

void OnlineContacts::Remove(const QString& peerAddress) {
    delete m_rows.take(peerAddress);
}

int OnlineContacts::SelectedCurrentRow() const {
    const QListWidgetItem* current = currentItem();
    return current != nullptr && current->isSelected() ? row(current) : -1;
}
