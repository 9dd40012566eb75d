#include "i18n/language_table.h"

#include "core/platform_errors.h"

#include <QHash>

#include <cmath>
#include <mutex>

namespace velmora::i18n {

namespace generated {
std::vector<std::span<const TextEntry>> enChunks();
} // namespace generated

namespace {

constexpr uint8_t kZeroForm = 1;
constexpr uint8_t kOneForm = 2;

} // namespace

PluralCategory englishPluralRule(double count, uint8_t present)
{
    if (count == 0 && (present & kZeroForm))
        return PluralCategory::Zero;
    if (count == 1 && (present & kOneForm))
        return PluralCategory::One;
    return PluralCategory::Other;
}

PluralCategory frenchPluralRule(double count, uint8_t present)
{
    if (count == 0) {
        if (present & kZeroForm)
            return PluralCategory::Zero;
        return (present & kOneForm) ? PluralCategory::One : PluralCategory::Other;
    }
    // NaN and infinities have no whole part of 1: they take the other form.
    if (std::trunc(count) == 1 && (present & kOneForm))
        return PluralCategory::One;
    return PluralCategory::Other;
}

PluralRule pluralRuleFor(AppLocale locale)
{
    return locale == AppLocale::fr ? frenchPluralRule : englishPluralRule;
}

namespace {

QStringView view(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Open addressing over the packed key texts. A probe is one 32-bit word (the entry's index and
// high bits of the key's hash), so the probe array of thousands of keys stays in the core's
// near caches; a lookup then reads one key's start and its text, which lie in index order.
struct LanguageTable::KeyIndex {
    std::u16string keys; // every key's text, in index order
    std::vector<uint32_t> starts; // of key i in `keys`; one more at the end
    std::vector<uint32_t> probes; // 0: empty, else the tag above `indexBits`, index + 1 below
    size_t mask = 0;
    int indexBits = 0;

    // The process seed: Qt hashes seeded keys with its fast hardware path.
    static size_t hashOf(QStringView key) { return qHash(key, QHashSeed::globalSeed()); }

    uint32_t tagOf(size_t hash) const
    {
        return static_cast<uint32_t>(uint64_t(hash) >> (32 + indexBits)) << indexBits;
    }

    explicit KeyIndex(const std::vector<const TextEntry*>& entries)
    {
        // Index + 1 below the tag; a table of 2^31 keys or more is far beyond any language.
        if (entries.size() >= (size_t(1) << 31))
            throw FormatError(QStringLiteral("Too many text keys"));
        while ((size_t(1) << indexBits) <= entries.size())
            ++indexBits;
        size_t length = 0;
        for (const TextEntry* entry : entries)
            length += entry->key.size();
        keys.reserve(length);
        starts.reserve(entries.size() + 1);
        size_t capacity = 16;
        while (capacity < entries.size() * 2)
            capacity *= 2;
        probes.assign(capacity, 0);
        mask = capacity - 1;
        for (size_t i = 0; i < entries.size(); ++i) {
            const QStringView key = view(entries[i]->key);
            // Sought among the keys before it, whose ends need its start in place.
            starts.push_back(static_cast<uint32_t>(keys.size()));
            keys.append(entries[i]->key);
            if (find(key) >= 0)
                throw FormatError(QStringLiteral("Duplicate text key"), key.toString());
            const size_t hash = hashOf(key);
            size_t at = hash & mask;
            while (probes[at] != 0)
                at = (at + 1) & mask;
            probes[at] = tagOf(hash) | static_cast<uint32_t>(i + 1);
        }
        starts.push_back(static_cast<uint32_t>(keys.size()));
    }

    int find(QStringView key) const
    {
        const size_t hash = hashOf(key);
        const uint32_t tag = tagOf(hash);
        const uint32_t low = (uint32_t(1) << indexBits) - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint32_t probe = probes[at];
            if (probe == 0)
                return -1;
            if ((probe & ~low) != tag)
                continue;
            const uint32_t index = (probe & low) - 1;
            const uint32_t start = starts[index];
            if (starts[index + 1] - start == static_cast<uint32_t>(key.size())
                && QStringView(keys.data() + start, key.size()) == key)
                return static_cast<int>(index);
        }
    }
};

std::vector<TextEntry> unpackTextEntries(
    const char16_t* text, std::span<const PackedTextEntry> packed)
{
    const auto view = [text](PackedText at) {
        return at.size == PackedText::kAbsent ? std::u16string_view()
                                              : std::u16string_view(text + at.at, at.size);
    };
    std::vector<TextEntry> entries;
    entries.reserve(packed.size());
    for (const PackedTextEntry& entry : packed)
        entries.push_back({ view(entry.key), entry.kind,
            { view(entry.forms[0]), view(entry.forms[1]), view(entry.forms[2]) },
            view(entry.params), entry.present });
    return entries;
}

LanguageTable::LanguageTable(
    AppLocale locale, PluralRule rule, std::vector<std::span<const TextEntry>> chunks)
    : m_locale(locale)
    , m_rule(rule)
{
    for (const auto& chunk : chunks)
        for (const TextEntry& entry : chunk)
            m_entries.push_back(&entry);
    if (locale != AppLocale::en) {
        const LanguageTable& base = englishTable();
        if (base.size() != size())
            throw FormatError(QStringLiteral("Text table of %1 has %2 keys, English has %3")
                                  .arg(languageCode(locale))
                                  .arg(size())
                                  .arg(base.size()));
        for (int i = 0; i < size(); ++i)
            if (entry(i).key != base.entry(i).key || entry(i).kind != base.entry(i).kind
                || entry(i).params != base.entry(i).params)
                throw FormatError(QStringLiteral("Text table of %1 differs from English at a key")
                                      .arg(languageCode(locale)),
                    view(base.entry(i).key).toString());
        m_indexOwner = &base;
    }
    m_slots.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TextEntry& entry = *m_entries[i];
        m_slots.push_back(KeySlot { static_cast<int>(i), entry.kind,
            entry.kind == EntryKind::Plain ? entry.forms[2] : std::u16string_view() });
    }
}

LanguageTable::~LanguageTable() = default;

const LanguageTable::KeyIndex& LanguageTable::keyIndex() const
{
    if (const KeyIndex* built = m_indexOwner->m_keyIndex.load(std::memory_order_acquire))
        return *built;
    return m_indexOwner->buildKeyIndex();
}

const LanguageTable::KeyIndex& LanguageTable::buildKeyIndex() const
{
    static std::mutex building;
    const std::lock_guard lock(building);
    if (!m_ownedIndex) {
        m_ownedIndex = std::make_unique<const KeyIndex>(m_entries);
        m_keyIndex.store(m_ownedIndex.get(), std::memory_order_release);
    }
    return *m_ownedIndex;
}

int LanguageTable::indexOf(QStringView keyPath) const
{
    return keyIndex().find(keyPath);
}

const LanguageTable::KeySlot* LanguageTable::find(QStringView keyPath) const
{
    const int index = keyIndex().find(keyPath);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

const LanguageTable& englishTable()
{
    static const LanguageTable table(AppLocale::en, englishPluralRule, generated::enChunks());
    return table;
}

std::vector<std::span<const TextEntry>> englishEntries()
{
    return generated::enChunks();
}

} // namespace velmora::i18n
