#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/plan_layout_models.h"
#include "data/models/team/pg_bytea.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

class JsonTextWriter;

// The kind of a session; shared by team and personal plans.
enum class TrainingPlanType { training, match, review };
// The publication state of a team plan: drafts are for the coaches only.
enum class TrainingPlanStatus { draft, published, archived };

template<> struct EnumInfo<TrainingPlanType> {
    static constexpr const char* typeName = "TrainingPlanType";
    static constexpr std::array<const char*, 3> names { "training", "match", "review" };
};
template<> struct EnumInfo<TrainingPlanStatus> {
    static constexpr const char* typeName = "TrainingPlanStatus";
    static constexpr std::array<const char*, 3> names { "draft", "published", "archived" };
};

// The value's text in the current language, looked up afresh at each call.
QString displayName(TrainingPlanType type);
QString displayName(TrainingPlanStatus status);

// One step of a team plan: a play shared with the team.
class TrainingPlanItem {
public:
    struct Fields {
        QString teamStrategyId {};
        int64_t order = 0; // from 0 in plan order
        QString notes {};
        int64_t difficulty = 3; // 1 to 5 on the screens; not bounded here
        int64_t estimatedMinutes = 10;
        std::optional<QString> presetId {}; // none: the play's default view
        QString uid {}; // empty until the step is given an identity

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> teamStrategyId {};
        std::optional<int64_t> order {};
        std::optional<QString> notes {};
        std::optional<int64_t> difficulty {};
        std::optional<int64_t> estimatedMinutes {};
        CopyArg<QString> presetId {};
        std::optional<QString> uid {};
    };

    TrainingPlanItem() = default;
    explicit TrainingPlanItem(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& teamStrategyId() const { return m.teamStrategyId; }
    int64_t order() const { return m.order; }
    const QString& notes() const { return m.notes; }
    int64_t difficulty() const { return m.difficulty; }
    int64_t estimatedMinutes() const { return m.estimatedMinutes; }
    const std::optional<QString>& presetId() const { return m.presetId; }
    const QString& uid() const { return m.uid; }

    // The step itself when it has a uid, else a copy with a fresh UUID as its uid.
    TrainingPlanItem withIdentity() const;
    TrainingPlanItem copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    // FormatError on a missing teamStrategyId or order and on any value of the wrong kind.
    static TrainingPlanItem fromJson(const Json& json);

    friend bool operator==(const TrainingPlanItem&, const TrainingPlanItem&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A coach's plan for one session of a team. Read back only from its box form, or from its row
// and payload; there is no reader of its JSON map.
class TrainingPlan {
public:
    struct Fields {
        QString id {};
        QString teamId {};
        QString name {};
        QString description {};
        std::vector<TrainingPlanItem> items {};
        QStringList objectives {};
        TrainingPlanType type = TrainingPlanType::training;
        TrainingPlanStatus status = TrainingPlanStatus::draft;
        std::optional<DateTime> scheduledAt {};
        std::optional<DateTime> publishedAt {};
        std::optional<QString> createdBy {};
        int64_t gskVersion = 0; // the group key version the payload is sealed under
        DateTime createdAt {};
        std::optional<DateTime> updatedAt {};
        std::optional<PlanLayout> layout {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> teamId {};
        std::optional<QString> name {};
        std::optional<QString> description {};
        std::optional<std::vector<TrainingPlanItem>> items {};
        std::optional<QStringList> objectives {};
        std::optional<TrainingPlanType> type {};
        std::optional<TrainingPlanStatus> status {};
        CopyArg<DateTime> scheduledAt {};
        CopyArg<DateTime> publishedAt {};
        CopyArg<QString> createdBy {};
        std::optional<int64_t> gskVersion {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> updatedAt {};
        CopyArg<PlanLayout> layout {};
    };

    TrainingPlan() = default;
    explicit TrainingPlan(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const std::vector<TrainingPlanItem>& items() const { return m.items; }
    const QStringList& objectives() const { return m.objectives; }
    TrainingPlanType type() const { return m.type; }
    TrainingPlanStatus status() const { return m.status; }
    const std::optional<DateTime>& scheduledAt() const { return m.scheduledAt; }
    const std::optional<DateTime>& publishedAt() const { return m.publishedAt; }
    const std::optional<QString>& createdBy() const { return m.createdBy; }
    int64_t gskVersion() const { return m.gskVersion; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }
    const std::optional<PlanLayout>& layout() const { return m.layout; }

    TrainingPlan copyWith(const Changes& changes) const;
    Json toJson() const;

    friend bool operator==(const TrainingPlan&, const TrainingPlan&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// Which team plans a member may see.
struct TrainingPlanFilters {
    // Every plan for a coach; for anyone else the published and archived ones, in the order
    // given.
    static std::vector<TrainingPlan> visibleTo(
        const std::vector<TrainingPlan>& plans, bool isCoach);
};

// One row of the backend table team_training_plans as read; the dates stay in the text form
// the backend sends.
struct EncryptedTrainingPlan {
    QString id;
    QString teamId;
    QString encryptedData; // base64 of ciphertext and tag
    QString dataNonce; // base64 of the 12-byte nonce
    int64_t gskVersion = 0;
    QString planType = QStringLiteral("training");
    QString status = QStringLiteral("draft");
    std::optional<QString> scheduledAt;
    std::optional<QString> publishedAt;
    std::optional<QString> createdBy;
    QString createdAt;
    std::optional<QString> updatedAt;

    // FormatError on a required column that is absent or of another kind; the bytea columns
    // fail as pgByteaToBase64 does.
    static EncryptedTrainingPlan fromSupabase(const Json& row);
    friend bool operator==(const EncryptedTrainingPlan&, const EncryptedTrainingPlan&) = default;
};

} // namespace velmora
