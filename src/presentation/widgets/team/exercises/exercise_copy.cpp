/*
 * Builds the sentences shown for a quiz question, its subject and its graded result. The
 * question's kind, level and outcome select a translation key, and text() resolves that key and
 * fills in named arguments. Players are named through a chain of fallbacks, from position code to
 * jersey number to object name, with positionLabel() supplying the wording for a code. Nothing is
 * cached: the translations and the activity registry are read on each call, so a string already
 * handed out keeps the language it was built in.
 */
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/player_position.h"

#include "i18n/locale_settings.h"
#include "i18n/text_value.h"
#include "i18n/translations.h"

#include <cmath>

namespace velmora {

namespace {

// A missing property and one that is not a JSON string both come back empty, which objectLabel()
// takes as the signal to try its next source.
QString propertyText(const StrategyObject& object, const char* key)
{
    const Json& props = object.properties().json();
    const auto found = props.find(key);
    if (found == props.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

QString ExerciseCopy::text(const char* keyPath, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    // Plain entries ignore `args`; only function entries use them. A key without an entry yields
    // the key path itself, so the gap shows on screen instead of a blank.
    if (!value.isFunction())
        return value.isNull() ? QString::fromLatin1(keyPath) : value.toText();
    return value(args);
}

QString ExerciseCopy::positionLabel(const QString& activityId, const QString& code)
{
    const std::shared_ptr<const Activity> activity
        = ActivityRegistry::instance().tryGet(activityId);
    if (activity) {
        // A catalogue entry without a label function is passed over, since calling an empty
        // std::function would throw.
        for (const PlayerPosition& position : activity->positionCatalog())
            if (position.code == code && position.label)
                return position.label();
    }
    return code;
}

QString ExerciseCopy::question(const exercises::Exercise& exercise)
{
    const exercises::ExerciseSeed& seed = exercise.seed;
    const bool own = seed.subject.isOwn;
    switch (seed.kind) {
    case exercises::ExerciseKind::nextPosition:
        // Tested before the level, so a question about the ball has the same wording at every
        // level.
        if (seed.subject.isBall)
            return ExerciseCopy::text("exercises.whereBall");
        if (exercise.level == exercises::ExerciseLevel::recognition)
            return ExerciseCopy::text(own ? "exercises.pickGhost" : "exercises.pickGhostOther");
        return ExerciseCopy::text(own ? "exercises.whereNext" : "exercises.whereNextOther");
    case exercises::ExerciseKind::nextPath:
        return ExerciseCopy::text(own ? "exercises.drawRun" : "exercises.drawRunOther");
    case exercises::ExerciseKind::ballNext:
        return ExerciseCopy::text("exercises.whoGetsBall");
    case exercises::ExerciseKind::branchCall:
        break;
    }
    return ExerciseCopy::text("exercises.whichCall");
}

QString ExerciseCopy::subjectLine(const exercises::ExerciseSubject& subject, const Strategy& play)
{
    if (subject.isBall)
        return ExerciseCopy::text("exercises.theBall");
    // An absent code and an empty one are treated alike, and both move on to the jersey number.
    if (subject.positionCode && !subject.positionCode->isEmpty()) {
        const QString label = positionLabel(play.activityId(), *subject.positionCode);
        const i18n::TextArgs args { { QStringLiteral("code"), *subject.positionCode },
            { QStringLiteral("label"), label } };
        return ExerciseCopy::text(
            subject.isOwn ? "exercises.youAre" : "exercises.playerCode", args);
    }
    if (subject.jerseyNumber && !subject.jerseyNumber->isEmpty())
        return ExerciseCopy::text(
            "exercises.playerNumber", { { QStringLiteral("number"), *subject.jerseyNumber } });
    if (const StrategyObject* object = play.objects().find(subject.objectId))
        return object->name();
    return subject.objectId;
}

QString ExerciseCopy::objectLabel(const Strategy& play, const QString& objectId)
{
    const StrategyObject* object = play.objects().find(objectId);
    if (!object)
        return objectId;
    // The position code wins over the jersey number, and that over the name: a player with no code
    // and jersey "7" is called "#7".
    const QString code = propertyText(*object, "positionCode");
    if (!code.isEmpty())
        return ExerciseCopy::text("exercises.playerCode",
            { { QStringLiteral("code"), code },
                { QStringLiteral("label"), positionLabel(play.activityId(), code) } });
    const QString jersey = propertyText(*object, "jerseyNumber");
    if (!jersey.isEmpty())
        return QStringLiteral("#") + jersey;
    return object->name();
}

QString ExerciseCopy::feedback(const exercises::ExerciseResult& result,
    const exercises::Exercise& exercise, const Strategy& play)
{
    const exercises::ExerciseKind kind = exercise.seed.kind;
    // Rounded to whole metres, halves away from zero: an error of 0.4 becomes 0 and 0.5 becomes 1.
    // No error stays distinct from an error of 0.
    const std::optional<int64_t> metres = result.errorM
        ? std::optional<int64_t>(static_cast<int64_t>(std::round(*result.errorM)))
        : std::nullopt;
    const auto withMetres = [&](const char* key) {
        return ExerciseCopy::text(
            key, { { QStringLiteral("m"), QString::number(metres.value_or(0)) } });
    };
    const bool spotLike = kind == exercises::ExerciseKind::nextPosition
        || kind == exercises::ExerciseKind::nextPath;
    switch (result.outcome) {
    case exercises::ExerciseOutcome::right:
        // A right answer mentions its distance only from one rounded metre up, so 0.4 m off reads
        // as simply right.
        if (spotLike && metres && *metres >= 1)
            return withMetres("exercises.rightSpot");
        return ExerciseCopy::text("exercises.right");
    case exercises::ExerciseOutcome::close:
        if (kind == exercises::ExerciseKind::nextPath)
            return withMetres("exercises.closeLine");
        if (kind == exercises::ExerciseKind::ballNext)
            return ExerciseCopy::text("exercises.closePass");
        return withMetres("exercises.closeSpot");
    case exercises::ExerciseOutcome::off:
        break;
    }
    // From here the type held in the truth variant decides, not the kind. An object or a branch
    // can be named as the correct answer; other truths get the general text.
    if (const auto* object = std::get_if<exercises::ObjectTruth>(&exercise.seed.truth))
        return ExerciseCopy::text("exercises.offPass",
            { { QStringLiteral("who"), objectLabel(play, object->objectId) } });
    if (const auto* branch = std::get_if<exercises::BranchTruth>(&exercise.seed.truth)) {
        const TimelineBranch* found = play.branches().find(branch->branchId);
        // A branch the play does not contain is named by its id.
        const QString name = found ? found->name() : branch->branchId;
        return ExerciseCopy::text("exercises.offCall", { { QStringLiteral("call"), name } });
    }
    return ExerciseCopy::text("exercises.off");
}

} // namespace velmora
