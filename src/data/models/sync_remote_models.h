#pragma once

#include "data/models/json_fwd.h"
#include "data/models/strategy.h"
#include "data/models/strategy_template.h"
#include "data/models/sync_models.h"

#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// The records the remote repositories read from and write to the cloud tables "strategies",
// "templates", "strategy_groups" and "template_groups". Each kind has its own type over a shared
// set of fields, so a play row can never be handed where a template row is expected.

// The sync columns of one play or template row; `id` carries the local kind prefix.
struct RemoteRowMetadata {
    QString id {};
    QString userId {};
    int64_t version = 0;
    DateTime lastModifiedAt {};
    std::optional<DateTime> updatedAt {}; // the backend's update time; cursors follow it
    QString lastModifiedByDevice {};
    QString checksum {};
    int64_t dataSizeBytes = 0;
    std::optional<DateTime> deletedAt {};
    QString status = QStringLiteral("active");

    friend bool operator==(const RemoteRowMetadata&, const RemoteRowMetadata&) = default;

protected:
    Json toJsonFields() const;
    QString textForm(const char* typeName) const;
    std::size_t hashOf(const char* typeName) const;
};

struct RemoteStrategyMetadata : RemoteRowMetadata {
    Json toJson() const;
    QString toString() const { return textForm("RemoteStrategyMetadata"); }
    std::size_t hash() const { return hashOf("RemoteStrategyMetadata"); }
    friend bool operator==(const RemoteStrategyMetadata&, const RemoteStrategyMetadata&) = default;
};

struct RemoteTemplateMetadata : RemoteRowMetadata {
    Json toJson() const;
    QString toString() const { return textForm("RemoteTemplateMetadata"); }
    std::size_t hash() const { return hashOf("RemoteTemplateMetadata"); }
    friend bool operator==(const RemoteTemplateMetadata&, const RemoteTemplateMetadata&) = default;
};

// What the folder phase reads of either kind of folder row.
class RemoteGroupMetadata {
public:
    virtual ~RemoteGroupMetadata() = default;
    virtual const QString& groupId() const = 0;
    virtual int64_t groupVersion() const = 0;
    virtual const std::optional<DateTime>& groupUpdatedAt() const = 0;
    virtual const std::optional<DateTime>& groupDeletedAt() const = 0;
};

// The sync columns of one folder row. Name and contents live in the sealed payload, so rows
// read from the table leave `name`, `childGroupIds` and `memberIds` empty.
struct RemoteFolderRowFields {
    QString id {}; // without the kind prefix
    QString userId {};
    QString name {};
    std::optional<QString> parentGroupId {}; // without the kind prefix
    QStringList childGroupIds {};
    QStringList memberIds {}; // plays or templates of the folder
    int64_t version = 0;
    DateTime lastModifiedAt {};
    std::optional<DateTime> updatedAt {};
    QString lastModifiedByDevice {};
    QString checksum {};
    DateTime createdAt {};
    std::optional<DateTime> deletedAt {};

    friend bool operator==(const RemoteFolderRowFields&, const RemoteFolderRowFields&) = default;

protected:
    Json toJsonFields(const char* memberKey) const;
    QString textForm(const char* typeName, const char* memberKey) const;
    std::size_t hashOf(const char* typeName) const;
};

struct RemoteStrategyGroupMetadata : RemoteFolderRowFields, RemoteGroupMetadata {
    const QStringList& strategyIds() const { return memberIds; }

    const QString& groupId() const override { return id; }
    int64_t groupVersion() const override { return version; }
    const std::optional<DateTime>& groupUpdatedAt() const override { return updatedAt; }
    const std::optional<DateTime>& groupDeletedAt() const override { return deletedAt; }

    Json toJson() const;
    QString toString() const { return textForm("RemoteStrategyGroupMetadata", "strategyIds"); }
    std::size_t hash() const { return hashOf("RemoteStrategyGroupMetadata"); }
    friend bool operator==(
        const RemoteStrategyGroupMetadata& a, const RemoteStrategyGroupMetadata& b)
    {
        return static_cast<const RemoteFolderRowFields&>(a)
            == static_cast<const RemoteFolderRowFields&>(b);
    }
};

struct RemoteTemplateGroupMetadata : RemoteFolderRowFields, RemoteGroupMetadata {
    const QStringList& templateIds() const { return memberIds; }

    const QString& groupId() const override { return id; }
    int64_t groupVersion() const override { return version; }
    const std::optional<DateTime>& groupUpdatedAt() const override { return updatedAt; }
    const std::optional<DateTime>& groupDeletedAt() const override { return deletedAt; }

    Json toJson() const;
    QString toString() const { return textForm("RemoteTemplateGroupMetadata", "templateIds"); }
    std::size_t hash() const { return hashOf("RemoteTemplateGroupMetadata"); }
    friend bool operator==(
        const RemoteTemplateGroupMetadata& a, const RemoteTemplateGroupMetadata& b)
    {
        return static_cast<const RemoteFolderRowFields&>(a)
            == static_cast<const RemoteFolderRowFields&>(b);
    }
};

// One full row with its sealed payload: Base64 of ciphertext + 16-byte tag, and of the nonce.
struct EncryptedRowFields {
    static constexpr int64_t tagLength = 16;

    QString id {};
    QString encryptedData {};
    QString nonce {};
    int64_t version = 0;
    QString checksum {}; // SHA-256 of ciphertext + tag, lower-case hex
    int64_t dataSizeBytes = 0; // ciphertext + tag
    QString lastModifiedByDevice {};
    DateTime lastModifiedAt {};
    // The folder of a play or template, the parent of a folder; as the table stores it.
    std::optional<QString> groupId {};
    std::optional<DateTime> createdAt {};
    QString encryptionAlgorithm = QStringLiteral("AES-256-GCM");
    int64_t encryptionVersion = 2;

    friend bool operator==(const EncryptedRowFields&, const EncryptedRowFields&) = default;

protected:
    Json toJsonFields(const char* groupKey) const;
    QString textForm(const char* typeName, const char* groupKey) const;
    std::size_t hashOf(const char* typeName) const;
};

struct EncryptedStrategyData : EncryptedRowFields {
    Json toJson() const;
    QString toString() const { return textForm("EncryptedStrategyData", "groupId"); }
    std::size_t hash() const { return hashOf("EncryptedStrategyData"); }
    friend bool operator==(const EncryptedStrategyData&, const EncryptedStrategyData&) = default;
};

struct EncryptedTemplateData : EncryptedRowFields {
    Json toJson() const;
    QString toString() const { return textForm("EncryptedTemplateData", "groupId"); }
    std::size_t hash() const { return hashOf("EncryptedTemplateData"); }
    friend bool operator==(const EncryptedTemplateData&, const EncryptedTemplateData&) = default;
};

// Folder rows: `id` without its kind prefix, the ninth field is the parent folder, and
// `createdAt` is always present.
struct EncryptedStrategyGroupData : EncryptedRowFields {
    const std::optional<QString>& parentGroupId() const { return groupId; }
    Json toJson() const;
    QString toString() const { return textForm("EncryptedStrategyGroupData", "parentGroupId"); }
    std::size_t hash() const { return hashOf("EncryptedStrategyGroupData"); }
    friend bool operator==(const EncryptedStrategyGroupData&, const EncryptedStrategyGroupData&)
        = default;
};

struct EncryptedTemplateGroupData : EncryptedRowFields {
    const std::optional<QString>& parentGroupId() const { return groupId; }
    Json toJson() const;
    QString toString() const { return textForm("EncryptedTemplateGroupData", "parentGroupId"); }
    std::size_t hash() const { return hashOf("EncryptedTemplateGroupData"); }
    friend bool operator==(const EncryptedTemplateGroupData&, const EncryptedTemplateGroupData&)
        = default;
};

// One row of the comparison of the local library with the cloud.
struct StrategyComparisonResult {
    std::optional<Strategy> local {};
    std::optional<RemoteStrategyMetadata> remote {};
    StrategySyncState state = StrategySyncState::synced;
};

// Templates are stored as plays under "template_" ids.
struct TemplateComparisonResult {
    std::optional<Strategy> local {};
    std::optional<RemoteTemplateMetadata> remote {};
    StrategySyncState state = StrategySyncState::synced;
};

} // namespace velmora
