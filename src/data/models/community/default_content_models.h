#pragma once

#include "core/json.h"
#include "data/models/enum_names.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The kind of a built-in entry, in display order.
enum class DefaultEntryKind { play, drill, rule };

template<> struct EnumInfo<DefaultEntryKind> {
    static constexpr const char* typeName = "DefaultEntryKind";
    static constexpr std::array<const char*, 3> names = { "play", "drill", "rule" };
};

// The tag a grid of built-in entries puts on its cards.
enum class DefaultEntryBadge { example };

// One built-in entry of the manifest: its play file (relative to "assets/defaults/") and the
// text keys of its name and description.
struct DefaultEntry {
    QString id {};
    QString activityId {};
    QString asset {};
    QString nameKey {};
    std::optional<QString> descriptionKey {};
    DefaultEntryKind kind = DefaultEntryKind::play;
    QStringList tags {};
    int64_t sortOrder = 0;
    // Announced, not yet available.
    bool placeholder = false;
    std::optional<QString> tutorialId {};
    // Read and written with the entry; nothing else interprets it.
    std::optional<QString> forRole {};

    // Throws FormatError for a missing required text, a kind that is none of the three names,
    // a tag that is not text, a sortOrder that is not a number.
    static DefaultEntry fromJson(const Json& json);
    Json toJson() const;
    std::size_t hash() const;
    QString toString() const;
    friend bool operator==(const DefaultEntry&, const DefaultEntry&) = default;
};

// The whole built-in catalogue.
struct DefaultManifest {
    int64_t version = 0;
    std::vector<DefaultEntry> strategies {};
    std::vector<DefaultEntry> templates {};
    std::vector<DefaultEntry> tutorials {};

    // Throws FormatError like DefaultEntry::fromJson, and for a missing version, strategies or
    // templates; tutorials may be absent.
    static DefaultManifest fromJson(const Json& json);
    Json toJson() const;
    // The first entry with `id`: strategies, then templates, then tutorials.
    std::optional<DefaultEntry> find(const QString& id) const;
    friend bool operator==(const DefaultManifest&, const DefaultManifest&) = default;
};

// A virtual folder of built-in entries of one kind, in the order they were given.
struct DefaultFolder {
    DefaultEntryKind kind = DefaultEntryKind::play;
    std::vector<DefaultEntry> entries {};
    friend bool operator==(const DefaultFolder&, const DefaultFolder&) = default;
};

// The entries grouped by kind, one folder per kind present, in the order play, drill, rule.
std::vector<DefaultFolder> defaultFoldersOf(const std::vector<DefaultEntry>& entries);
// defaultFoldersOf of the entries of the given sports; all entries for an empty set.
std::vector<DefaultFolder> defaultFoldersFor(
    const std::vector<DefaultEntry>& entries, const QStringList& activityIds);
// The first folder of `kind`, or none.
std::optional<DefaultFolder> defaultFolderOf(
    const std::vector<DefaultFolder>& folders, DefaultEntryKind kind);

} // namespace velmora

template<> struct std::hash<velmora::DefaultEntry> {
    std::size_t operator()(const velmora::DefaultEntry& entry) const { return entry.hash(); }
};
