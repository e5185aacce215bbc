#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class ContactList;
class QTimer;

// Dials the addresses whose peers were lost (they stopped answering, or the
// network failed) until a connection of the address is listed again, however
// long that takes: a computer that slept or lost its network comes back
// without either side doing anything. The pause between tries grows from a
// second to half a minute, so a computer that stays away costs two connects
// a minute. A peer that closed its end quit: it is not dialled, it scans
// when it starts again.
class Redial : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::seconds kFirstPause{1};
    static constexpr std::chrono::seconds kLongestPause{30};
    // The addresses dialled at once at most; as many as one range can hold.
    static constexpr int kMaxAddresses = 1100;

    explicit Redial(ContactList& contacts);
    ~Redial() override;

    // Where the dialled addresses are reached, and what the connects bind to
    // (empty: any address).
    void SetTarget(quint16 port, const QString& bindAddress);
    // Starts dialling the address, unless it is dialled already.
    void PeerLost(const QString& peerAddress);
    // A connection of the address was listed: it is dialled no more.
    void PeerFound(const QString& peerAddress);
    int DialledAddresses() const { return static_cast<int>(m_dialled.size()); }

  private:
    struct Dialled;

    void Dial(const QString& peerAddress);
    void Wait(Dialled& dialled);

    ContactList& m_contacts;
    quint16 m_port = 0;
    QString m_bindAddress;
    QHash<QString, std::shared_ptr<Dialled>> m_dialled;
};
