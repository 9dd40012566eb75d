/*
 * Maps activity ids to sport definitions and to ball creators, and holds the slot through which
 * code that knows no sport reaches the installed lookup. Registering an activity writes a hash for
 * lookup by id, a list that keeps registration order and, when the sport has a ball, the ball
 * creator registry passed at construction; unregistering undoes these together. The process-wide
 * registries are local statics, while detached ones share nothing with them. Building the activity
 * registry does not install it: setInstance has to run before ActivityLookup::instance() is
 * called.
 */
#include "activities/core/activity_registry.h"

#include "activities/core/activity.h"
#include "activities/core/field_renderer_base.h"

#include "core/platform_errors.h"

namespace velmora {

namespace {

// Returns a reference to the pointer itself, so setInstance can assign through the call. As a
// local static, the slot is null until something is installed.
const ActivityLookup*& installedLookup()
{
    static const ActivityLookup* lookup = nullptr;
    return lookup;
}

} // namespace

ActivityLookup::~ActivityLookup() = default;

void ActivityLookup::setInstance(const ActivityLookup* lookup)
{
    installedLookup() = lookup;
}

const ActivityLookup& ActivityLookup::instance()
{
    const ActivityLookup* lookup = installedLookup();
    if (lookup == nullptr)
        throw StateError(QStringLiteral("ActivityLookup.instance has not been set. Call "
                                        "ActivityLookup.setInstance() at app startup."));
    return *lookup;
}

bool ActivityLookup::hasInstance()
{
    return installedLookup() != nullptr;
}

BallCreatorRegistry& BallCreatorRegistry::instance()
{
    static BallCreatorRegistry registry;
    return registry;
}

std::unique_ptr<BallCreatorRegistry> BallCreatorRegistry::createDetached()
{
    // The constructor is private, which std::make_unique could not reach, so the object is made
    // with new inside the class's own member.
    return std::unique_ptr<BallCreatorRegistry>(new BallCreatorRegistry());
}

void BallCreatorRegistry::registerCreator(
    const QString& activityId, std::shared_ptr<const BallCreator> creator)
{
    m_creators.insert(activityId, std::move(creator));
}

std::shared_ptr<const BallCreator> BallCreatorRegistry::get(QStringView activityId) const
{
    auto it = m_creators.constFind(activityId.toString());
    return it == m_creators.constEnd() ? nullptr : *it;
}

void BallCreatorRegistry::removeForTesting(QStringView activityId, const BallCreator* creator)
{
    auto it = m_creators.find(activityId.toString());
    // The address is compared as well as the id, so a creator that has since replaced the given
    // one under the same id stays registered.
    if (it != m_creators.end() && it->get() == creator)
        m_creators.erase(it);
}

ActivityRegistry::ActivityRegistry(BallCreatorRegistry& ballCreators)
    : m_ballCreators(ballCreators)
{
}

ActivityRegistry& ActivityRegistry::instance()
{
    // Calling BallCreatorRegistry::instance() in the initialiser finishes that registry first.
    // Statics are destroyed in reverse order, so the m_ballCreators reference stays valid for this
    // registry's whole life.
    static ActivityRegistry registry(BallCreatorRegistry::instance());
    return registry;
}

std::unique_ptr<ActivityRegistry> ActivityRegistry::createDetached(
    BallCreatorRegistry& ballCreators)
{
    return std::unique_ptr<ActivityRegistry>(new ActivityRegistry(ballCreators));
}

void ActivityRegistry::registerActivity(std::shared_ptr<const Activity> activity)
{
    if (!activity)
        throw ArgumentError(QStringLiteral("Must not be null"), QStringLiteral("activity"));
    const QString id = activity->id();
    if (m_activities.contains(id))
        throw ArgumentError(QStringLiteral("Activity with id \"%1\" is already registered. "
                                           "Each activity must have a unique ID.")
                                .arg(id));
    // Both checks come before this first write, so a throw leaves no half-registered activity. The
    // hash and the list must change together, since getAllActivities looks up each listed id in
    // the hash.
    m_activities.insert(id, activity);
    m_ids.append(id);
    if (activity->supportsObjectType(StrategyObjectType::ball))
        m_ballCreators.registerCreator(id, activity);
}

void ActivityRegistry::unregisterForTesting(QStringView id)
{
    const QString key = id.toString();
    // take() removes the entry and hands it over, or gives null for an unknown id. Holding the
    // pointer keeps the activity alive while its address is compared in removeForTesting.
    const std::shared_ptr<const Activity> activity = m_activities.take(key);
    if (!activity)
        return;
    m_ids.removeOne(key);
    m_ballCreators.removeForTesting(key, activity.get());
}

std::shared_ptr<const Activity> ActivityRegistry::tryGet(QStringView id) const
{
    auto it = m_activities.constFind(id.toString());
    return it == m_activities.constEnd() ? nullptr : *it;
}

std::vector<std::shared_ptr<const Activity>> ActivityRegistry::getAllActivities() const
{
    std::vector<std::shared_ptr<const Activity>> all;
    all.reserve(static_cast<size_t>(m_ids.size()));
    // Walks the id list because QHash iterates in no defined order.
    for (const QString& id : m_ids)
        all.push_back(m_activities.value(id));
    return all;
}

std::optional<QString> ActivityRegistry::defaultActivityId() const
{
    if (m_ids.isEmpty())
        return std::nullopt;
    return m_ids.first();
}

QRectF ActivityRegistry::positionBoundsFor(
    QStringView activityId, const FieldConfiguration& configuration) const
{
    const std::shared_ptr<const Activity> activity = tryGet(activityId);
    if (!activity)
        return QRectF(0, 0, 1, 1);
    // The renderer is created for this one question and destroyed at the end of the statement,
    // after the result has been formed.
    return activity->createFieldRenderer(configuration)->getValidPositionBounds();
}

QString ActivityRegistry::toString() const
{
    return QStringLiteral("ActivityRegistry(count: %1, activities: %2)")
        .arg(count())
        .arg(m_ids.join(QStringLiteral(", ")));
}

} // namespace velmora
