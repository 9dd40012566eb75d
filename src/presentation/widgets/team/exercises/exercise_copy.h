#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "data/models/strategy.h"

#include "i18n/text_value.h"

#include <QString>

namespace velmora {

// Every text of a quiz question and of its feedback, in the current language. Names a coach
// wrote (plays, objects, calls) come back as written: show them as plain text.
struct ExerciseCopy {
    // The current language's text of a key, filled in with `args`.
    static QString text(const char* keyPath, const i18n::TextArgs& args = {});
    static QString question(const exercises::Exercise& exercise);
    static QString subjectLine(const exercises::ExerciseSubject& subject, const Strategy& play);
    static QString feedback(const exercises::ExerciseResult& result,
        const exercises::Exercise& exercise, const Strategy& play);
    static QString objectLabel(const Strategy& play, const QString& objectId);
    // The sport's name of a position code; the code itself when the sport does not list it.
    static QString positionLabel(const QString& activityId, const QString& code);
};

} // namespace velmora
