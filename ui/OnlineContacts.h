#pragma once

#include <QListWidget>

// The list of online contacts: one row per peer address with a live
// connection, however many it has. However small the window is made, it
// shows a few rows of the widest address whole. The row that the keyboard
// comes to is selected too, so that Enter opens the contact the user sees
// marked.
class OnlineContacts : public QListWidget {
    Q_OBJECT

  public:
    OnlineContacts();

    bool Lists(const QString& peerAddress) const { return m_rows.contains(peerAddress); }
    void Add(const QString& peerAddress);
    void Remove(const QString& peerAddress);
    // The row of the list's cursor while it is selected; -1 when none is.
    int SelectedCurrentRow() const;

  private:
    QHash<QString, QListWidgetItem*> m_rows;
};
