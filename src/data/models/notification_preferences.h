#pragma once

#include "core/json.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// Which kinds of team push notifications a member receives; all on by default (no row, or a
// row that could not be read).
class NotificationPreferences {
public:
    struct Fields {
        bool planEvents = true;
        bool strategyEvents = true;
        bool threadEvents = true;
        bool reminders = true;
    };
    struct Changes {
        std::optional<bool> planEvents {};
        std::optional<bool> strategyEvents {};
        std::optional<bool> threadEvents {};
        std::optional<bool> reminders {};
    };

    NotificationPreferences() = default;
    explicit NotificationPreferences(Fields fields)
        : m(fields)
    {
    }

    bool planEvents() const { return m.planEvents; }
    bool strategyEvents() const { return m.strategyEvents; }
    bool threadEvents() const { return m.threadEvents; }
    bool reminders() const { return m.reminders; }

    // A missing or null column reads as on; a column of another kind raises FormatError.
    static NotificationPreferences fromSupabase(const Json& row);
    // "team_id", "user_id" and the four flags, in that order.
    Json toRow(const QString& teamId, const QString& userId) const;
    // Only the flags that differ from `before`, after "team_id" and "user_id".
    Json changedRow(
        const NotificationPreferences& before, const QString& teamId, const QString& userId) const;
    Json toJson() const;
    NotificationPreferences copyWith(Changes changes) const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const NotificationPreferences& a, const NotificationPreferences& b)
    {
        return a.m.planEvents == b.m.planEvents && a.m.strategyEvents == b.m.strategyEvents
            && a.m.threadEvents == b.m.threadEvents && a.m.reminders == b.m.reminders;
    }

private:
    Fields m;
};

} // namespace velmora
