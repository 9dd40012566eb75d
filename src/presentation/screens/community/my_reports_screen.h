#pragma once

#include "data/models/community/community_moderation_models.h"
#include "presentation/screens/settings/settings_subpage.h"

namespace velmora {

// "/community/my-reports": the reports the user filed, each with its target, status, category,
// comment, decision and date; progress while loading, "Retry" after a failure, a note when there
// is none. A card opens its post while the report is not decided. UI thread.
class MyReportsScreen : public SettingsSubpage {
public:
    enum class Body { loading, failed, empty, list };

    MyReportsScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    // "Under review", "Being reviewed", the decision's text, or "Decided".
    static QString statusText(const CommunityReport& report);
    // "@handle" or "Former member" for a profile; the title or "Post" for a post.
    static QString targetText(const CommunityReport& report);
    // "Decided <date>" when decided with a time, else "Reported <date>".
    static QString dateLine(const CommunityReport& report);
    // Whether tapping the card opens its post.
    static bool opensPost(const CommunityReport& report);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    Body m_body = Body::loading;
};

} // namespace velmora
