#pragma once

#include "data/models/json_fwd.h"
#include "data/models/plan_layout_models.h"
#include "data/models/training_plan_models.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

class JsonTextWriter;

// One step of a personal plan: a play of the user's own library.
class PersonalPlanItem {
public:
    struct Fields {
        QString strategyId {};
        int64_t order = 0; // from 0 in plan order
        QString notes {};
        int64_t difficulty = 3;
        int64_t estimatedMinutes = 10;
        QString uid {}; // empty until the editor gives the step an identity

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> strategyId {};
        std::optional<int64_t> order {};
        std::optional<QString> notes {};
        std::optional<int64_t> difficulty {};
        std::optional<int64_t> estimatedMinutes {};
        std::optional<QString> uid {};
    };

    PersonalPlanItem() = default;
    explicit PersonalPlanItem(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& strategyId() const { return m.strategyId; }
    int64_t order() const { return m.order; }
    const QString& notes() const { return m.notes; }
    int64_t difficulty() const { return m.difficulty; }
    int64_t estimatedMinutes() const { return m.estimatedMinutes; }
    const QString& uid() const { return m.uid; }

    // The step itself when it has a uid, else a copy with a fresh UUID as its uid.
    PersonalPlanItem withIdentity() const;
    PersonalPlanItem copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    // FormatError on a missing strategyId or order and on any value of the wrong kind.
    static PersonalPlanItem fromJson(const Json& json);

    friend bool operator==(const PersonalPlanItem&, const PersonalPlanItem&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A user's own plan for a session, seen by nobody else. Its JSON map is a stored format
// (backups keep plans that way).
class PersonalPlan {
public:
    struct Fields {
        QString id {};
        QString ownerId {}; // "local" for plans made while signed out
        QString name {};
        QString description {};
        std::vector<PersonalPlanItem> items {};
        QStringList objectives {};
        TrainingPlanType type = TrainingPlanType::training;
        std::optional<DateTime> scheduledAt {};
        DateTime createdAt {};
        std::optional<DateTime> updatedAt {};
        std::optional<PlanLayout> layout {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> ownerId {};
        std::optional<QString> name {};
        std::optional<QString> description {};
        std::optional<std::vector<PersonalPlanItem>> items {};
        std::optional<QStringList> objectives {};
        std::optional<TrainingPlanType> type {};
        CopyArg<DateTime> scheduledAt {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> updatedAt {};
        CopyArg<PlanLayout> layout {};
    };

    PersonalPlan() = default;
    explicit PersonalPlan(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& ownerId() const { return m.ownerId; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const std::vector<PersonalPlanItem>& items() const { return m.items; }
    const QStringList& objectives() const { return m.objectives; }
    TrainingPlanType type() const { return m.type; }
    const std::optional<DateTime>& scheduledAt() const { return m.scheduledAt; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }
    const std::optional<PlanLayout>& layout() const { return m.layout; }

    PersonalPlan copyWith(const Changes& changes) const;

    Json toJson() const;
    // FormatError on a missing or mistyped key or a date that is no ISO 8601 text;
    // ArgumentError on a "type" that names no plan type.
    static PersonalPlan fromJson(const Json& json);

    friend bool operator==(const PersonalPlan&, const PersonalPlan&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One row of the backend table personal_plans as read; every column is taken as sent.
struct EncryptedPersonalPlan {
    QString id;
    QString userId;
    QString encryptedData; // base64 of ciphertext and tag
    QString dataNonce; // base64 of the 12-byte nonce
    QString planType = QStringLiteral("training");
    std::optional<QString> scheduledAt;
    QString createdAt;
    std::optional<QString> updatedAt;

    // FormatError on a required column that is absent and on any column that holds something
    // other than a text or null.
    static EncryptedPersonalPlan fromSupabase(const Json& row);
    friend bool operator==(const EncryptedPersonalPlan&, const EncryptedPersonalPlan&) = default;
};

} // namespace velmora
