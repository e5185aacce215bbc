#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <unordered_map>

// Keeps the memory that all chat windows hold together within one budget,
// whatever peers send and however many of them. Every window is charged what
// it costs empty, and every entry an estimate of what it costs the view (its
// text and the layout of its lines). When the total goes past the budget, the
// transcript whose entries hold the most gives up its oldest entries, down to
// what the next largest holds, so a window that a peer floods pays for the
// flood and the other windows keep their conversations, and a conversation
// that outgrows many flooded windows keeps as much as each of them. It trims
// past the budget by a margin, so that a single flood trims now and then
// rather than on every message.
class TranscriptBudget {
  public:
    using Key = const void*;

    static constexpr size_t kDefaultBudgetBytes = size_t{256} << 20;
    // Measured on the view, with its layout: an empty message holds about
    // 1.4 KB of the heap, one of 4,095 bytes about 13.8 KB, 3 bytes for each
    // byte of text. The document keeps the text of removed entries until it
    // compacts its text, which then takes a copy of what is left, so under a
    // flood of long messages a byte of text holds up to 4 bytes more.
    static constexpr size_t kEntryBytes = 1500;
    static constexpr size_t kBytesPerTextByte = 7;
    // A chat window shown with an empty transcript: about 620 kB resident
    // each, measured over 20 windows.
    static constexpr size_t kWindowBytes = size_t{640} << 10;

    // The oldest entries of one transcript that must go: how many messages
    // and how many paragraphs they take.
    struct Trim {
        Key transcript;
        int messages = 0;
        int paragraphs = 0;
    };

    explicit TranscriptBudget(size_t budgetBytes = kDefaultBudgetBytes)
        : m_budgetBytes(budgetBytes) {}

    static size_t MessageCost(size_t textBytes) {
        return kEntryBytes + kBytesPerTextByte * textBytes;
    }

    // A window was opened for the transcript.
    std::optional<Trim> AddWindow(Key transcript);
    // A message of textBytes was added to the transcript in paragraphs
    // paragraphs; a trim when the budget is now exceeded.
    std::optional<Trim> AddMessage(Key transcript, size_t textBytes, int paragraphs);
    // A line that is no message (a notice to the user).
    std::optional<Trim> AddNotice(Key transcript, size_t textBytes);
    // The transcript is gone with its window, and what it was charged.
    void Forget(Key transcript);

    size_t TotalBytes() const { return m_totalBytes; }
    size_t BudgetBytes() const { return m_budgetBytes; }

  private:
    struct Entry {
        size_t bytes;
        int paragraphs;
        bool message;
    };
    struct Account {
        std::deque<Entry> entries;
        size_t entryBytes = 0;
        size_t windowBytes = 0;
    };

    std::optional<Trim> Add(Key transcript, const Entry& entry);
    std::optional<Trim> TrimIfOver();
    Trim TrimLargest();

    size_t m_budgetBytes;
    size_t m_totalBytes = 0;
    std::unordered_map<Key, Account> m_accounts;
};
