#include "chat/TranscriptBudget.h"

#include <algorithm>

std::optional<TranscriptBudget::Trim> TranscriptBudget::AddMessage(Key transcript, size_t textBytes,
                                                                   int paragraphs) {
    return Add(transcript, Entry{MessageCost(textBytes), paragraphs, true});
}

std::optional<TranscriptBudget::Trim> TranscriptBudget::AddNotice(Key transcript,
                                                                  size_t textBytes) {
    return Add(transcript, Entry{MessageCost(textBytes), 1, false});
}

std::optional<TranscriptBudget::Trim> TranscriptBudget::AddWindow(Key transcript) {
    Account& account = m_accounts[transcript];
    account.windowBytes += kWindowBytes;
    m_totalBytes += kWindowBytes;
    return TrimIfOver();
}

void TranscriptBudget::Forget(Key transcript) {
    const auto account = m_accounts.find(transcript);
    if (account == m_accounts.end()) return;
    m_totalBytes -= account->second.entryBytes + account->second.windowBytes;
    m_accounts.erase(account);
}

std::optional<TranscriptBudget::Trim> TranscriptBudget::Add(Key transcript, const Entry& entry) {
    Account& account = m_accounts[transcript];
    account.entries.push_back(entry);
    account.entryBytes += entry.bytes;
    m_totalBytes += entry.bytes;
    return TrimIfOver();
}

std::optional<TranscriptBudget::Trim> TranscriptBudget::TrimIfOver() {
    if (m_totalBytes <= m_budgetBytes) return std::nullopt;
    const Trim trim = TrimLargest();
    if (trim.paragraphs == 0) return std::nullopt;
    return trim;
}

// Trims down to 15/16 of the budget. What a window costs empty cannot be
// given up, so the transcript whose entries hold the most pays, but only
// down to what the next largest holds: a conversation that has grown past
// each flooded window's share keeps as much as they do, and the flooders pay
// the rest in turn. At least one entry goes, so that each new entry past the
// budget is paid for. The newest entry of a transcript always stays, so a
// single message larger than the margin is still shown whole.
TranscriptBudget::Trim TranscriptBudget::TrimLargest() {
    const auto byEntries = [](const auto& a, const auto& b) {
        return a.second.entryBytes < b.second.entryBytes;
    };
    const auto largest = std::max_element(m_accounts.begin(), m_accounts.end(), byEntries);
    size_t nextLargest = 0;
    for (auto other = m_accounts.begin(); other != m_accounts.end(); ++other) {
        if (other != largest) nextLargest = std::max(nextLargest, other->second.entryBytes);
    }
    Account& account = largest->second;
    Trim trim{largest->first};
    const size_t target = m_budgetBytes - m_budgetBytes / 16;
    while (m_totalBytes > target && account.entries.size() > 1 &&
           (trim.paragraphs == 0 || account.entryBytes > nextLargest)) {
        const Entry& oldest = account.entries.front();
        trim.messages += oldest.message ? 1 : 0;
        trim.paragraphs += oldest.paragraphs;
        account.entryBytes -= oldest.bytes;
        m_totalBytes -= oldest.bytes;
        account.entries.pop_front();
    }
    return trim;
}
