#pragma once

#include "activities/core/activity_lookup.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class Activity;
class BallCreator;
class FieldConfiguration;

// Activity id -> the sport's ball creator. Filled when activities with balls are registered.
class BallCreatorRegistry {
public:
    // The process-wide registry, made on first use.
    static BallCreatorRegistry& instance();
    // A registry apart from the process-wide one (tests).
    static std::unique_ptr<BallCreatorRegistry> createDetached();

    // Stores or replaces the creator of that id.
    void registerCreator(const QString& activityId, std::shared_ptr<const BallCreator> creator);
    // The creator, or null.
    std::shared_ptr<const BallCreator> get(QStringView activityId) const;
    // Drops the creator of that id when it is `creator`; tests that register into the
    // process-wide registry take out what they put in.
    void removeForTesting(QStringView activityId, const BallCreator* creator);

private:
    BallCreatorRegistry() = default;
    QHash<QString, std::shared_ptr<const BallCreator>> m_creators;
};

// All registered activities, by id and in registration order. Written only at start-up on the UI
// thread, read-only afterwards; not locked.
class ActivityRegistry final : public ActivityLookup {
public:
    // The process-wide registry, empty until start-up fills it.
    static ActivityRegistry& instance();
    // A registry apart from the process-wide one, registering ball creators into `ballCreators`
    // (tests; it must outlive the registry).
    static std::unique_ptr<ActivityRegistry> createDetached(BallCreatorRegistry& ballCreators);

    // Adds the activity, and registers it as the ball creator of its id when it supports the
    // ball kind. Throws ArgumentError "Activity with id "<id>" is already registered. Each
    // activity must have a unique ID." for a taken id, changing nothing.
    void registerActivity(std::shared_ptr<const Activity> activity);

    // Takes the activity of that id out again, with the ball creator it registered; an unknown
    // id changes nothing. Tests that register into the process-wide registry take out what
    // they put in, so that no later test sees their sport.
    void unregisterForTesting(QStringView id);

    std::shared_ptr<const Activity> tryGet(QStringView id) const override;
    // A new list in registration order.
    std::vector<std::shared_ptr<const Activity>> getAllActivities() const;
    const QStringList& ids() const { return m_ids; }
    // The first registered id; none while empty.
    std::optional<QString> defaultActivityId() const;
    // The field-normalised positions on the sport's render canvas for `configuration`; the unit
    // rectangle (0, 0)-(1, 1) for an unregistered id.
    QRectF positionBoundsFor(QStringView activityId, const FieldConfiguration& configuration) const;
    int count() const { return static_cast<int>(m_ids.size()); }
    bool isNotEmpty() const { return count() > 0; }
    // "ActivityRegistry(count: 2, activities: rugby, soccer)"
    QString toString() const;

private:
    explicit ActivityRegistry(BallCreatorRegistry& ballCreators);

    BallCreatorRegistry& m_ballCreators;
    QHash<QString, std::shared_ptr<const Activity>> m_activities;
    QStringList m_ids;
};

} // namespace velmora
