/*
 * Turns backend rows about a team plan into readiness per player, tallies and the lines of a
 * coach's list. Readiness rows are parsed strictly and can throw, while progress rows are read
 * leniently, with unusable values counting as nothing. tallyOf and standingOfRow share one test
 * for a finished row, so the tally and the list agree on it. playerLines joins both sources by
 * user id.
 */
#include "data/models/team/plan_readiness.h"

#include "data/models/team/team_models.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>

namespace velmora {

namespace {

std::optional<QString> userIdOf(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    const auto user = row.find("user_id");
    if (user == row.end() || !user->is_string())
        return std::nullopt;
    return toQString(user->get<std::string>());
}

// Finished once the row has "completed_at", else by its status.
bool rowFinished(const Json& row)
{
    const auto completedAt = row.find("completed_at");
    const auto status = row.find("status");
    // A null "completed_at" does not count, so such a row is still finished if its status is
    // "completed". Any other value counts, whatever its type.
    return (completedAt != row.end() && !completedAt->is_null())
        || (status != row.end() && status->is_string()
            && status->get<std::string>() == "completed");
}

int64_t countOf(const Json& row, const char* key)
{
    return readOptionalInt(row, key).value_or(0);
}

} // namespace

ReadinessMap readinessFromRows(const Json& rows)
{
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Readiness rows are not a list"));
    ReadinessMap map;
    for (const Json& row : rows) {
        if (!row.is_object())
            throw FormatError(QStringLiteral("A readiness row is not an object"));
        // Looked up before the counts are read, so a row skipped for its missing user cannot throw
        // over a bad count.
        const std::optional<QString> user = userIdOf(row);
        if (!user)
            continue;
        ReadinessRow read;
        read.answered = countOf(row, "answered");
        read.right = countOf(row, "right");
        read.close = countOf(row, "close");
        const auto at = row.find("last_answered_at");
        // A missing or unparsable time leaves lastAnsweredAt empty and keeps the row, unlike a bad
        // count, which throws.
        if (at != row.end() && at->is_string()) {
            if (const auto parsed = DateTime::tryParse(toQString(at->get<std::string>())))
                read.lastAnsweredAt = parsed->toLocal();
        }
        const auto ready = row.find("ready");
        // The type test has to come first, because get<bool> throws on a value that is not a
        // boolean.
        read.ready = ready != row.end() && ready->is_boolean() && ready->get<bool>();
        map.set(*user, read);
    }
    return map;
}

// No set at all counts every ready row, whereas an empty set counts none.
int64_t readyCount(const ReadinessMap& readiness, const std::optional<QSet<QString>>& userIds)
{
    int64_t count = 0;
    for (const auto& [user, row] : readiness) {
        if (userIds && !userIds->contains(user))
            continue;
        if (row.ready)
            ++count;
    }
    return count;
}

TeamPlanTally tallyOf(const Json& rows, const std::optional<std::vector<QString>>& players)
{
    QSet<QString> playerIds;
    if (players)
        for (const QString& id : *players)
            playerIds.insert(id);
    int64_t studied = 0;
    int64_t count = 0;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            if (!row.is_object())
                continue;
            // Counted before the player filter; this number becomes the total only when `players`
            // is not given.
            ++count;
            if (players && !playerIds.contains(userIdOf(row).value_or(QString())))
                continue;
            if (rowFinished(row))
                ++studied;
        }
    }
    // Known players set the total even when they have no row: three players with one finished row
    // give 1 of 3. The max keeps studied from exceeding the total when a listed player has several
    // finished rows.
    const int64_t total = players ? static_cast<int64_t>(players->size()) : count;
    return { studied, std::max(total, studied) };
}

StudyStanding standingOfRow(const Json* row)
{
    StudyStanding standing;
    if (!row || !row->is_object())
        return standing;
    // Anything unusable reads as 0, including a number that readInt refuses, so one bad count does
    // not stop the whole list.
    const auto number = [row](const char* key) -> int64_t {
        const auto found = row->find(key);
        if (found == row->end() || !found->is_number())
            return 0;
        try {
            return readInt(*found, key);
        } catch (const FormatError&) {
            return 0;
        }
    };
    standing.done = number("items_completed");
    standing.total = number("total_items");
    // The order of the tests decides: a finished row stays finished even at 0 of 5. Otherwise 0 of
    // 5 is toStudy, 3 of 5 is inProgress, and 5 of 5 is toCheck, as all items are done but the row
    // is not marked finished. A done count without a usable total, such as 3 of 0, stays
    // inProgress.
    if (rowFinished(*row))
        standing.stage = StudyStage::finished;
    else if (standing.done == 0)
        standing.stage = StudyStage::toStudy;
    else if (standing.total <= 0 || standing.done < standing.total)
        standing.stage = StudyStage::inProgress;
    else
        standing.stage = StudyStage::toCheck;
    return standing;
}

std::vector<PlayerLine> playerLines(const std::vector<TeamMember>& members,
    const std::optional<ReadinessMap>& readiness, const std::optional<Json>& studyRows)
{
    // Holds pointers into `studyRows`, so the rows must stay in place while the map is used; it
    // does not outlive this call.
    QHash<QString, const Json*> rowOf;
    if (studyRows && studyRows->is_array())
        for (const Json& row : *studyRows)
            if (const std::optional<QString> user = userIdOf(row))
                rowOf.insert(*user, &row);
    std::vector<PlayerLine> lines;
    for (const TeamMember& member : members) {
        if (member.role() != TeamRole::player || member.status() != TeamMemberStatus::active)
            continue;
        PlayerLine line;
        // The line's readiness stays empty both when no map was given and when the map has no row
        // for this player.
        if (readiness)
            if (const ReadinessRow* row = readiness->find(member.userId()))
                line.readiness = *row;
        // A player without a progress row passes a null pointer and gets the default standing, so
        // the line is still listed.
        line.standing = standingOfRow(rowOf.value(member.userId(), nullptr));
        line.userId = member.userId();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace velmora
