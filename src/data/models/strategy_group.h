#pragma once

#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// What the sync engine reads of a folder, whatever its kind.
class SyncableGroup {
public:
    virtual ~SyncableGroup() = default;
    virtual const QString& id() const = 0;
    virtual int64_t version() const = 0;
    virtual const std::optional<QString>& checksum() const = 0;
    virtual const std::optional<QString>& ownerUserId() const = 0;

protected:
    SyncableGroup() = default;
    SyncableGroup(const SyncableGroup&) = default;
    SyncableGroup& operator=(const SyncableGroup&) = default;
};

// The fifteen fields, JSON form and rules shared by the two kinds of folder. Self is the
// folder type (StrategyGroup or TemplateGroup); folders of different kinds never compare.
template<typename Self> class GroupRecord : public SyncableGroup {
public:
    struct Fields {
        QString id {};
        QString name {};
        QString description {};
        std::optional<int64_t> color {}; // 0xAARRGGBB
        QStringList childGroupIds {};
        std::optional<QString> parentGroupId {}; // absent at top level
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        int64_t sortOrder = 0;
        bool isExpanded = true;
        int64_t version = 1;
        std::optional<QString> checksum {};
        std::optional<QString> lastModifiedByDevice {};
        QString userRole = QStringLiteral("coach");
        std::optional<QString> ownerUserId {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<QString> description {};
        CopyArg<int64_t> color {};
        std::optional<QStringList> childGroupIds {};
        CopyArg<QString> parentGroupId {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<int64_t> sortOrder {};
        std::optional<bool> isExpanded {};
        std::optional<int64_t> version {};
        CopyArg<QString> checksum {};
        CopyArg<QString> lastModifiedByDevice {};
        std::optional<QString> userRole {};
        CopyArg<QString> ownerUserId {};
    };

    GroupRecord() = default;
    explicit GroupRecord(Fields fields)
        : m(std::move(fields))
    {
    }

    // A new top-level folder with a fresh id of its kind, created now.
    static Self createRoot(QString name, QString description, std::optional<int64_t> color);
    // The same under `parentGroupId`; the parent's childGroupIds is left to the caller.
    static Self createNested(
        QString name, QString parentGroupId, QString description, std::optional<int64_t> color);

    const QString& id() const override { return m.id; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const std::optional<int64_t>& color() const { return m.color; }
    const QStringList& childGroupIds() const { return m.childGroupIds; }
    const std::optional<QString>& parentGroupId() const { return m.parentGroupId; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    int64_t sortOrder() const { return m.sortOrder; }
    bool isExpanded() const { return m.isExpanded; }
    int64_t version() const override { return m.version; }
    const std::optional<QString>& checksum() const override { return m.checksum; }
    const std::optional<QString>& lastModifiedByDevice() const { return m.lastModifiedByDevice; }
    const QString& userRole() const { return m.userRole; }
    const std::optional<QString>& ownerUserId() const override { return m.ownerUserId; }

    Self copyWith(const Changes& changes) const;

    // 15 keys in field order, null for absent optional values.
    Json toJson() const;
    static Self fromJson(const Json& json);

    friend bool operator==(const Self& a, const Self& b) { return a.m == b.m; }
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A folder of plays; ids "strategygroup_" + UUID.
class StrategyGroup final : public GroupRecord<StrategyGroup> {
public:
    using GroupRecord::GroupRecord;
    static constexpr const char* typeName = "StrategyGroup";
    static QString generateId();
};

// A folder of templates; ids "templategroup_" + UUID.
class TemplateGroup final : public GroupRecord<TemplateGroup> {
public:
    using GroupRecord::GroupRecord;
    static constexpr const char* typeName = "TemplateGroup";
    static QString generateId();
};

extern template class GroupRecord<StrategyGroup>;
extern template class GroupRecord<TemplateGroup>;

} // namespace velmora
