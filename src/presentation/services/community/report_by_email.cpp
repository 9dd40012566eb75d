/*
 * Builds a mailto link from what is reported and hands it to an opener function. If the opener
 * returns false or throws, a snack bar gives the support address instead. describe() feeds both
 * the subject and the body, so they name the content alike.
 */
#include "presentation/services/community/report_by_email.h"

#include "core/links/app_link_urls.h"
#include "core/support/support_mailto.h"
#include "core/utils/handle_utils.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <QDesktopServices>

namespace velmora {

// An empty function is replaced by the desktop's handler, so m_open can be called without a check.
EmailReport::EmailReport(Opener open)
    : m_open(open ? std::move(open)
                  : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
}

QString EmailReport::describe(const ReportTarget& target)
{
    // A post with id "abc" gives the web domain followed by "/c/abc"; a profile gives its handle
    // in display form.
    if (const auto* post = std::get_if<ReportPostTarget>(&target))
        return AppLinkUrls::webDomain() + QStringLiteral("/c/") + post->postId;
    return HandleUtils::formatForDisplay(std::get<ReportProfileTarget>(target).handle);
}

QString EmailReport::mailto(const ReportTarget& target)
{
    const QString what = describe(target);
    return buildSupportMailto(supportAddress(), QStringLiteral("Report: ") + what,
        CommunityParts::text(
            "community.moderation.emailBody", { { QStringLiteral("where"), what } }));
}

void EmailReport::send(QWidget* context, const ReportTarget& target) const
{
    AppSnack snack = AppSnack::of(context);
    bool opened = false;
    try {
        opened = m_open(QUrl(mailto(target)));
    } catch (...) {
        // An opener that throws counts as one that found no mail app.
        opened = false;
    }
    if (!opened)
        snack.show(AppSnackKind::info,
            CommunityParts::text("community.moderation.emailFallback",
                { { QStringLiteral("email"), supportAddress() } }),
            std::nullopt, Scheduler::Milliseconds { 8000 });
}

} // namespace velmora
