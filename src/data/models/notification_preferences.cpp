#include "data/models/notification_preferences.h"

#include <array>
#include <functional>

namespace velmora {

namespace {

const char* const kColumns[] = { "plan_events", "strategy_events", "thread_events", "reminders" };

std::array<bool, 4> flagsOf(const NotificationPreferences& p)
{
    return { p.planEvents(), p.strategyEvents(), p.threadEvents(), p.reminders() };
}

QString onOff(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

NotificationPreferences NotificationPreferences::fromSupabase(const Json& row)
{
    return NotificationPreferences(
        { .planEvents = readOptionalBool(row, "plan_events").value_or(true),
            .strategyEvents = readOptionalBool(row, "strategy_events").value_or(true),
            .threadEvents = readOptionalBool(row, "thread_events").value_or(true),
            .reminders = readOptionalBool(row, "reminders").value_or(true) });
}

Json NotificationPreferences::toRow(const QString& teamId, const QString& userId) const
{
    Json row = Json::object();
    row["team_id"] = velmora::toJson(teamId);
    row["user_id"] = velmora::toJson(userId);
    const auto flags = flagsOf(*this);
    for (size_t i = 0; i < flags.size(); ++i)
        row[kColumns[i]] = flags[i];
    return row;
}

Json NotificationPreferences::changedRow(
    const NotificationPreferences& before, const QString& teamId, const QString& userId) const
{
    Json row = Json::object();
    row["team_id"] = velmora::toJson(teamId);
    row["user_id"] = velmora::toJson(userId);
    const auto now = flagsOf(*this);
    const auto was = flagsOf(before);
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] != was[i])
            row[kColumns[i]] = now[i];
    }
    return row;
}

Json NotificationPreferences::toJson() const
{
    Json map = Json::object();
    map["planEvents"] = m.planEvents;
    map["strategyEvents"] = m.strategyEvents;
    map["threadEvents"] = m.threadEvents;
    map["reminders"] = m.reminders;
    return map;
}

NotificationPreferences NotificationPreferences::copyWith(Changes changes) const
{
    return NotificationPreferences({ .planEvents = changes.planEvents.value_or(m.planEvents),
        .strategyEvents = changes.strategyEvents.value_or(m.strategyEvents),
        .threadEvents = changes.threadEvents.value_or(m.threadEvents),
        .reminders = changes.reminders.value_or(m.reminders) });
}

QString NotificationPreferences::toString() const
{
    return QStringLiteral("NotificationPreferences(planEvents: %1, strategyEvents: %2, "
                          "threadEvents: %3, reminders: %4)")
        .arg(onOff(m.planEvents), onOff(m.strategyEvents), onOff(m.threadEvents),
            onOff(m.reminders));
}

std::size_t NotificationPreferences::hash() const
{
    std::size_t bits = 0;
    for (const bool flag : flagsOf(*this))
        bits = bits * 2 + (flag ? 1 : 0);
    return std::hash<std::size_t>()(bits);
}

} // namespace velmora
