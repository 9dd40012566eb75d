#pragma once

#include "data/models/personal_plan_models.h"
#include "data/models/training_plan_models.h"

#include "core/date_time.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// A live share link printed beside a play.
struct SessionSheetLink {
    QString url {};
    std::optional<DateTime> expiresAt {}; // none: the share does not expire

    friend bool operator==(const SessionSheetLink&, const SessionSheetLink&) = default;
};

struct SessionSheetItem {
    int64_t number = 0; // from 1 over the whole sheet, plays and free steps alike
    QString title {};
    int64_t minutes = 0;
    int64_t difficulty = 0; // 0 for a free step
    QString notes {};
    std::optional<QString> viewName {}; // team plans only
    std::optional<QString> localStrategyId {}; // the local play the exporter draws
    std::optional<QString> sourceStrategyId {}; // the coach's own library play, for links
    std::optional<SessionSheetLink> link {};
    bool isFreeStep = false;

    friend bool operator==(const SessionSheetItem&, const SessionSheetItem&) = default;
};

struct SessionSheetSide {
    QString label {};
    int64_t colour = 0; // 0xAARRGGBB
    QStringList members {}; // member names, then guests

    friend bool operator==(const SessionSheetSide&, const SessionSheetSide&) = default;
};

struct SessionSheetBlock {
    QString title {};
    QString note {};
    bool simultaneous = false;
    std::vector<SessionSheetSide> sides {};
    std::vector<SessionSheetItem> items {};

    // The longest item when simultaneous, else their sum.
    int64_t minutes() const;

    friend bool operator==(const SessionSheetBlock&, const SessionSheetBlock&) = default;
};

// The printable summary of one plan; built for one export and never stored.
struct SessionSheet {
    QString title {};
    QString dateLine {};
    QString planTypeLabel {};
    QStringList objectives {};
    std::vector<SessionSheetBlock> blocks {};

    std::vector<SessionSheetItem> items() const;
    int64_t totalMinutes() const;
    // The source ids of the items, each once, in first-seen order.
    QStringList sourceIds() const;
    // Items whose source id the map holds carry that link; all else is kept.
    SessionSheet withLinks(const QHash<QString, SessionSheetLink>& links) const;

    friend bool operator==(const SessionSheet&, const SessionSheet&) = default;
};

std::size_t qHash(const SessionSheetLink& v, std::size_t seed = 0);
std::size_t qHash(const SessionSheetItem& v, std::size_t seed = 0);
std::size_t qHash(const SessionSheetSide& v, std::size_t seed = 0);
std::size_t qHash(const SessionSheetBlock& v, std::size_t seed = 0);
std::size_t qHash(const SessionSheet& v, std::size_t seed = 0);

// What a team plan's step shows of its play's local copy.
struct SessionSheetView {
    std::optional<QString> viewName {};
    std::optional<QString> localStrategyId {};

    friend bool operator==(const SessionSheetView&, const SessionSheetView&) = default;
};

// "No date set", or the date in the skeletons "yMMMEd" and "jm" of the current language.
QString sessionSheetDateLine(const std::optional<DateTime>& scheduledAt);

// Views by item key (uid, else team strategy id), member names by user id, play names and
// source ids by team strategy id. Unresolved names print "Encrypted Strategy" and "Former
// member".
SessionSheet buildTeamSessionSheet(const TrainingPlan& plan,
    const QHash<QString, SessionSheetView>& views, const QHash<QString, QString>& memberNames,
    const QHash<QString, QString>& playNames, const QHash<QString, QString>& sourceIds);

// Play names by library play id; a play the library no longer has prints "Deleted strategy".
SessionSheet buildPersonalSessionSheet(
    const PersonalPlan& plan, const QHash<QString, QString>& playNames);

} // namespace velmora
