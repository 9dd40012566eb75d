#pragma once

#include "i18n/app_locale.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::i18n {

enum class EntryKind : uint8_t { Plain, Param, Plural, Rich };

enum class PluralCategory : uint8_t { Zero, One, Other };

// One key of a language's flat table. Templates mark a parameter by the character U+E000 plus
// the parameter's index in `params` (names joined by commas). `present` has bit 0 for a zero
// form, bit 1 for a one form and bit 2 for the other form of a plural text.
struct TextEntry {
    std::u16string_view key;
    EntryKind kind;
    std::u16string_view forms[3]; // zero, one, other; plain and parametrised texts use other
    std::u16string_view params;
    uint8_t present;
};

// How the generated tables store an entry: its texts as places in one UTF-16 array of the chunk
// rather than as pointers, so that the tables need no relocation when the program loads and the
// languages nobody reads are never paged in. A default PackedText is an absent text.
struct PackedText {
    static constexpr uint32_t kAbsent = 0xFFFF'FFFFu;
    uint32_t at = 0;
    uint32_t size = kAbsent;
};
struct PackedTextEntry {
    PackedText key;
    EntryKind kind;
    PackedText forms[3];
    PackedText params;
    uint8_t present;
};
// The entries with their texts as views into `text`, which lives as long as the process.
std::vector<TextEntry> unpackTextEntries(
    const char16_t* text, std::span<const PackedTextEntry> packed);

inline constexpr char16_t kPlaceholderBase = 0xE000;

// A text of a table as a QString that shares the table's storage (the tables live as long as
// the process), so handing it out allocates nothing.
inline QString sharedText(std::u16string_view text)
{
    return QString::fromRawData(
        reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The form a plural text takes for a count in a language, given the forms the text has
// (`present`, bits as in TextEntry); always a form the text has. A count is compared by value.
using PluralRule = PluralCategory (*)(double count, uint8_t present);

// English, German, Spanish and Portuguese: 0 the zero form, 1 the one form, everything else
// (fractions included) the other form; a missing form falls to other.
PluralCategory englishPluralRule(double count, uint8_t present);
// French: 0 the zero form, else the one form; a count whose whole part (toward zero) is 1 the one
// form (1.5 included); everything else the other form, which stands in for any missing form.
PluralCategory frenchPluralRule(double count, uint8_t present);
// The rule of a language.
PluralRule pluralRuleFor(AppLocale locale);

// All the texts of one language, indexed as the English tree indexes them: every language has
// the English key paths in the English order, so the generated namespace classes serve all.
// Immutable after construction; safe to read from any thread.
class LanguageTable {
public:
    // Throws FormatError when a non-English table's keys are not the English keys in order.
    LanguageTable(
        AppLocale locale, PluralRule rule, std::vector<std::span<const TextEntry>> chunks);
    ~LanguageTable();
    LanguageTable(const LanguageTable&) = delete;
    LanguageTable& operator=(const LanguageTable&) = delete;

    AppLocale locale() const { return m_locale; }
    PluralCategory pluralCategory(double count, uint8_t present) const
    {
        return m_rule(count, present);
    }
    int size() const { return static_cast<int>(m_entries.size()); }
    const TextEntry& entry(int index) const { return *m_entries[static_cast<size_t>(index)]; }
    // What the flat lookup needs of a key without touching its entry: the entry's index and kind
    // and, for a plain text, the text itself.
    struct KeySlot {
        int index;
        EntryKind kind;
        std::u16string_view plainText;
    };
    // The index of an exact, case-sensitive key path; -1 when the table has no such key.
    int indexOf(QStringView keyPath) const;
    // The slot of an exact, case-sensitive key path; null when the table has no such key.
    const KeySlot* find(QStringView keyPath) const;

private:
    struct KeyIndex;
    // The key index, built at the first lookup (not at start-up, before the first frame) and
    // kept; the other languages use the English one (same keys, same order).
    const KeyIndex& keyIndex() const;
    const KeyIndex& buildKeyIndex() const;

    AppLocale m_locale;
    PluralRule m_rule;
    std::vector<const TextEntry*> m_entries;
    // The table whose index this one uses: this one for English.
    const LanguageTable* m_indexOwner = this;
    mutable std::atomic<const KeyIndex*> m_keyIndex { nullptr };
    mutable std::unique_ptr<const KeyIndex> m_ownedIndex;
    std::vector<KeySlot> m_slots;
};

// The English table, built on first use and kept for the life of the process.
const LanguageTable& englishTable();

// Every entry of the English table, in order (for other languages' tables and for tests).
std::vector<std::span<const TextEntry>> englishEntries();

} // namespace velmora::i18n
