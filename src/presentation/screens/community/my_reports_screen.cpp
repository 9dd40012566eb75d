/*
 * Shows the reports the user filed, built from what myReportsProvider holds at the moment. The
 * constructor watches the reports and the locale preference, then builds once; each rebuild reads
 * the provider again and sets one body: progress, retry, an empty note or the list. For the list
 * it makes one card per report, and static functions turn the report's status, target and dates
 * into the card's words without needing a screen. Retry and a pull just invalidate the provider,
 * and the fresh reports come back through the watch.
 */
#include "presentation/screens/community/my_reports_screen.h"

#include "core/utils/handle_utils.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "i18n/date_skeleton.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/state/provider_container.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

// The time is made local before formatting, so the day is the one on the user's own clock: 23:30
// UTC is already the next day at UTC+2.
QString dayText(const DateTime& at)
{
    return i18n::formatDateSkeleton(at.toLocal(), u"yMMMd");
}

// One report as a bordered card. It is filled once in the constructor and keeps only the tap
// callback, so a changed report is shown by making a new card.
class ReportCard : public QWidget {
public:
    ReportCard(const CommunityReport& report, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        const AppTheme& theme = currentTheme();
        setObjectName(QStringLiteral("reportCard"));
        // A plain QWidget subclass does not paint the border and background of a style sheet
        // without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        // The rule names the card's object, so the border is not passed on to the labels inside
        // it.
        setStyleSheet(QStringLiteral("#reportCard { border: 1px solid %1; border-radius: 12px;%2 }")
                          .arg(theme.scheme.outlineVariant.name(), cardBorderRule()));
        raiseContrastCard(this);
        // An empty callback means the card opens nothing, and it then keeps the normal cursor.
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(4);
        auto* row = new QHBoxLayout;
        auto* icon = new IconLabel(
            report.targetKind == ReportTargetKind::post ? Icons::article : Icons::person, 20, this);
        icon->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(icon);
        auto* target = CommunityParts::oneLineLabel(
            MyReportsScreen::targetText(report), theme.scheme.onSurface, 14, 600, this);
        target->setObjectName(QStringLiteral("reportTarget"));
        row->addWidget(target, 1);
        // Open and reviewing reports share the tertiary accent; only a decided one gets the
        // secondary.
        const bool decided = report.status == ReportStatus::decided;
        // The secondary- or tertiary-container colours on the card, which shows the page.
        const QColor accent = decided ? theme.scheme.secondary : theme.scheme.tertiary;
        auto* pill = CommunityParts::plainLabel(
            MyReportsScreen::statusText(report), Qt::white, 11, 600, this);
        pill->setObjectName(QStringLiteral("reportStatus"));
        pill->setStyleSheet(
            QStringLiteral("%1 border-radius: 9px; padding: 2px 8px;")
                .arg(Tones::containerRules(Tones::containerOn(accent, theme.scaffoldBackground))));
        row->addWidget(pill);
        column->addLayout(row);
        column->addWidget(CommunityParts::plainLabel(
            reportCategoryLabel(report.category), theme.scheme.onSurfaceVariant, 13, 400, this));
        // The comment is optional. A missing and an empty one both add no row, so no blank line or
        // extra spacing appears.
        if (report.comment && !report.comment->isEmpty()) {
            auto* comment = CommunityParts::plainLabel(
                *report.comment, theme.scheme.onSurfaceVariant, 13, 400, this);
            QFont font = comment->font();
            font.setItalic(true);
            comment->setFont(font);
            comment->setWordWrap(true);
            column->addWidget(comment);
        }
        // The reason also needs the decided status, so a reason already present on an undecided
        // report stays off the card.
        if (decided && report.decisionReason && !report.decisionReason->isEmpty()) {
            auto* reason = CommunityParts::plainLabel(
                *report.decisionReason, theme.scheme.onSurface, 13, 400, this);
            reason->setWordWrap(true);
            column->addWidget(reason);
        }
        column->addWidget(CommunityParts::plainLabel(
            MyReportsScreen::dateLine(report), theme.scheme.outline, 12, 400, this));
    }

protected:
    // The press is taken, so the release of the same click comes here too.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // The tap counts on release, with the left button and inside the card, so moving off the card
    // before letting go cancels it. The callback is tested first because calling an empty
    // std::function throws.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onTap && event->button() == Qt::LeftButton
            && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    // Empty when opensPost is false for the report.
    std::function<void()> m_onTap;
};

} // namespace

MyReportsScreen::MyReportsScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("MyReportsScreen"),
        CommunityParts::text("community.moderation.myReportsTitle"), parent)
{
    // Texts and dates are written into the labels while building, so a change of language needs a
    // new body.
    watch(localePreferenceProvider);
    watch(myReportsProvider);
    // A virtual call from the base constructor would not reach this class's rebuild, so the first
    // build is started here.
    rebuildNow();
}

// Open and reviewing have their own texts. A decided report leaves the first switch and is
// described by its decision, or by the general text when it has none.
QString MyReportsScreen::statusText(const CommunityReport& report)
{
    switch (report.status) {
    case ReportStatus::open:
        return CommunityParts::text("community.moderation.statusOpen");
    case ReportStatus::reviewing:
        return CommunityParts::text("community.moderation.statusReviewing");
    case ReportStatus::decided:
        break;
    }
    if (!report.decision)
        return CommunityParts::text("community.moderation.statusDecided");
    switch (*report.decision) {
    case ModerationDecision::noAction:
        return CommunityParts::text("community.moderation.decisionNoAction");
    case ModerationDecision::hidden:
        return CommunityParts::text("community.moderation.decisionHidden");
    case ModerationDecision::removed:
        return CommunityParts::text("community.moderation.decisionRemoved");
    case ModerationDecision::warned:
        return CommunityParts::text("community.moderation.decisionWarned");
    case ModerationDecision::suspended:
        return CommunityParts::text("community.moderation.decisionSuspended");
    }
    // Reached only for a decision value outside the cases above. The switch has no default, so a
    // compiler can warn when an enumerator is not handled.
    return CommunityParts::text("community.moderation.statusDecided");
}

// A missing and an empty handle or title are treated alike: a profile report with the handle ""
// gets the former-member text, and a post report without a title gets the general word for a post.
QString MyReportsScreen::targetText(const CommunityReport& report)
{
    if (report.targetKind == ReportTargetKind::profile)
        return report.targetHandle && !report.targetHandle->isEmpty()
            ? HandleUtils::formatForDisplay(*report.targetHandle)
            : CommunityParts::text("community.moderation.formerMember");
    return report.targetTitle && !report.targetTitle->isEmpty()
        ? *report.targetTitle
        : CommunityParts::text("community.moderation.targetPost");
}

// The decision date needs both the decided status and a time. A decided report without decidedAt
// shows its filing date, while its pill still gives the decision.
QString MyReportsScreen::dateLine(const CommunityReport& report)
{
    if (report.status == ReportStatus::decided && report.decidedAt)
        return CommunityParts::text("community.moderation.decidedOn",
            { { QStringLiteral("date"), dayText(*report.decidedAt) } });
    return CommunityParts::text("community.moderation.reportedOn",
        { { QStringLiteral("date"), dayText(report.createdAt) } });
}

// The target kind is not looked at: what counts is a post id that is not empty and a status other
// than decided.
bool MyReportsScreen::opensPost(const CommunityReport& report)
{
    return report.postId && !report.postId->isEmpty() && report.status != ReportStatus::decided;
}

void MyReportsScreen::rebuild()
{
    const auto reports = container().read(myReportsProvider);
    const AppTheme& theme = currentTheme();
    // Loading with an earlier value does not stop here, so a refresh keeps the old list in view
    // instead of going back to the progress mark.
    if (reports.isLoading() && !reports.hasValue()) {
        m_body = Body::loading;
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        setBody(centred(spinner));
        return;
    }
    // Not loading and no value means that the load failed. If a value is still held after a failed
    // refresh, the list stays.
    if (!reports.hasValue()) {
        m_body = Body::failed;
        auto* retry = new QPushButton(CommunityParts::text("general.retry"));
        retry->setProperty("buttonKind", QStringLiteral("tonal"));
        retry->setCursor(Qt::PointingHandCursor);
        state::ProviderContainer* held = &container();
        // The button is the context object, so the connection ends with it, and the lambda needs
        // only the container, not the screen.
        QObject::connect(
            retry, &QPushButton::clicked, retry, [held] { held->invalidate(myReportsProvider); });
        setBody(new EmptyState({ .icon = Icons::cloudOff,
            .title = CommunityParts::text("community.moderation.loadFailed"),
            .action = retry }));
        return;
    }
    if (reports.value()->empty()) {
        m_body = Body::empty;
        setBody(new EmptyState({ .icon = Icons::flag,
            .title = CommunityParts::text("community.moderation.myReportsEmpty") }));
        return;
    }
    m_body = Body::list;
    auto* scroll = new QScrollArea(this);
    state::ProviderContainer* held = &container();
    // A pull (or F5) loads the reports again; the list shows the new state when it comes.
    new PullRefreshWatch(*scroll, [held] {
        // The returned task is already complete, so it does not stand for the load; the new
        // reports arrive later through the watch.
        held->invalidate(myReportsProvider);
        return Task<void>::ready();
    });
    scroll->setObjectName(QStringLiteral("reportList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The second selector passes through the viewport to the list widget, so the page shows behind
    // the cards. The cards lie one level deeper and are not matched.
    scroll->setStyleSheet(QStringLiteral(
        "#reportList, #reportList > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 12, 16, 16);
    rows->setSpacing(10);
    routing::AppRouter* at = &router();
    for (const CommunityReport& report : *reports.value()) {
        std::function<void()> onTap;
        if (opensPost(report)) {
            // The id is copied because the report is sure to live only during this call, while the
            // tap comes later.
            const QString id = *report.postId;
            // Percent encoding keeps the id one path segment: "a/b" becomes "a%2Fb" and does not
            // add a level to the route.
            onTap = [at, id] {
                (void)at->push(QStringLiteral("/community/post/")
                    + QString::fromLatin1(QUrl::toPercentEncoding(id)));
            };
        }
        rows->addWidget(new ReportCard(report, std::move(onTap), list));
    }
    auto* hint = CommunityParts::plainLabel(CommunityParts::text("community.moderation.appealHint",
                                                { { QStringLiteral("email"), supportAddress() } }),
        theme.scheme.onSurfaceVariant, 12, 400, list);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    rows->addWidget(hint);
    // The stretch takes the spare height, so a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

// Has to run before the router is asked for "my-reports". The arguments are ignored, as the page
// takes no parameters.
void MyReportsScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("my-reports"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new MyReportsScreen(router.container(), router, parent);
        });
}

} // namespace velmora
