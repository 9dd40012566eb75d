#pragma once

#include "data/models/enum_names.h"

#include "core/date_time.h"
#include "core/state/provider.h"

#include <QString>

#include <array>
#include <optional>

namespace velmora {

enum class SaveStatus { saved, modified, saving, error };

template<> struct EnumInfo<SaveStatus> {
    static constexpr const char* typeName = "SaveStatus";
    static constexpr std::array<const char*, 4> names = { "saved", "modified", "saving", "error" };
};

// The save state the editor shows. `lastSavedAt` only after setSaved, `errorMessage` only after
// setError: each change replaces the whole value.
struct SaveState {
    SaveStatus status = SaveStatus::saved;
    std::optional<DateTime> lastSavedAt {};
    std::optional<QString> errorMessage {};

    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// Written only by the live document; read by the editor and the lifecycle save guard. Disposed
// when unwatched (a new holder starts at saved). UI thread only.
class SaveStatusNotifier final : public state::Notifier<SaveState> {
public:
    SaveState build() override { return {}; }

    void setModified() { setState({ SaveStatus::modified }); }
    void setSaving() { setState({ SaveStatus::saving }); }
    // lastSavedAt the current local time.
    void setSaved() { setState({ SaveStatus::saved, DateTime::now() }); }
    void setError(QString message) { setState({ SaveStatus::error, std::nullopt, message }); }
    // Back to the value of a new holder, for a play opened after one that could not be saved.
    void reset() { setState({}); }
};

// The save failure of a play whose keyframes could not be read whole: edits stay unsaved, so
// that the stand-in keyframe never replaces the stored ones. The banner shows its own text.
inline constexpr const char* unreadablePlaySaveError = "PLAY_NOT_READ_WHOLE";
inline bool isUnreadablePlaySaveError(const std::optional<QString>& message)
{
    return message && *message == QLatin1String(unreadablePlaySaveError);
}

inline const state::NotifierProvider<SaveStatusNotifier> saveStatusProvider {
    state::Lifetime::autoDispose
};

// Counts the edits of the live document, so that views derived from it recompute also when the
// map was changed in place. Disposed when unwatched (a new holder starts at 0). UI thread only.
class StrategyRevision final : public state::Notifier<int> {
public:
    int build() override { return 0; }
    // One more; returns the new count.
    int bump()
    {
        const int next = state() + 1;
        setState(next);
        return next;
    }
};

inline const state::NotifierProvider<StrategyRevision> strategyRevisionProvider {
    state::Lifetime::autoDispose
};

} // namespace velmora
