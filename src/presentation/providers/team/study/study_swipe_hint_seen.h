#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

namespace velmora {

// Whether the study feed's swipe hint was seen, stored once for the device
// ("study_swipe_hint_seen"); reads as seen when the store cannot be read, so a broken store never
// nags. Kept.
class StudySwipeHintSeen : public state::AsyncNotifier<bool> {
public:
    static inline const QString key = QStringLiteral("study_swipe_hint_seen");
    Task<bool> build() override;
    // True at once, then stored; a failed write is ignored.
    Task<void> markSeen();
};
extern const state::AsyncNotifierProvider<StudySwipeHintSeen> studySwipeHintSeenProvider;

} // namespace velmora
