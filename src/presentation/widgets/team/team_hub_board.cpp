#include "presentation/widgets/team/team_hub_board.h"

#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_hub_summary.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/team_agenda_section.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_owner_left_banner.h"
#include "presentation/widgets/team/team_parts.h"
#include "presentation/widgets/team/training_calendar_section.h"

#include <QHBoxLayout>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/scheduler.h"
#include "i18n/date_skeleton.h"

namespace velmora {

namespace {

// Keeps the header's invite button in its compact form while the text is large or the header
// narrower than 320.
class InviteFormWatch final : public QObject {
public:
    InviteFormWatch(QWidget* header, QPushButton* invite, bool largeText)
        : QObject(header)
        , m_invite(invite)
        , m_largeText(largeText)
    {
        header->installEventFilter(this);
        apply(header->width());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            apply(static_cast<QWidget*>(watched)->width());
        return QObject::eventFilter(watched, event);
    }

private:
    void apply(int width)
    {
        if (!m_invite)
            return;
        const bool compact = m_largeText || width < 320;
        m_invite->setText(compact ? QString() : teamText("team.invite"));
        m_invite->setToolTip(compact ? teamText("team.invite") : QString());
    }

    QPointer<QPushButton> m_invite;
    bool m_largeText;
};

// The first user-perceived character of the name, upper-cased; "T" for an empty name.
QString initialOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("T");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

class Avatar : public QWidget {
public:
    Avatar(QString letter, QWidget* parent)
        : QWidget(parent)
        , m_letter(std::move(letter))
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.scheme.primary);
        painter.drawEllipse(rect());
        painter.setPen(theme.scheme.onPrimary);
        ThemeTextStyle style = theme.texts.titleLarge;
        style.weight = 700;
        painter.setFont(style.font());
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

QFrame* styledPressable(
    std::function<void()> onPressed, const QString& name, bool filled, QWidget* parent)
{
    auto* frame = new PressFrame(std::move(onPressed), parent);
    frame->setObjectName(name);
    const ColorScheme& scheme = currentTheme().scheme;
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 16px;%3 }")
            .arg(name, filled ? scheme.surfaceContainer.name() : QStringLiteral("transparent"),
                filled ? cardBorderRule() : QString()));
    if (filled)
        raiseContrastCard(frame, 16);
    return frame;
}

// A content tile: the glyph, the label and an optional subtitle.
// A library tile's label agrees with its count ("1 Strategy"); a count not known yet reads as
// the plural.
QString hubTileLabel(const char* key, std::optional<int64_t> count)
{
    if (count)
        return teamText(key, { { QStringLiteral("n"), *count } });
    return teamText(key, { { QStringLiteral("n"), QString() } });
}

QWidget* libraryTile(char32_t icon, const QString& label, std::optional<int64_t> count,
    bool counted, const std::optional<QString>& subtitle, std::function<void()> onPressed,
    QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const QColor tint
        = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    QFrame* tile
        = styledPressable(std::move(onPressed), QStringLiteral("libraryTile"), true, parent);
    QStringList spoken;
    if (count)
        spoken.append(QString::number(*count));
    spoken.append(label);
    if (subtitle)
        spoken.append(*subtitle);
    tile->setAccessibleName(spoken.join(QStringLiteral(", ")));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(teamIconTile(icon, tint, 40, tile));
    // A count not known yet is a skeleton, never 0.
    if (count) {
        ThemeTextStyle big = theme.texts.headlineMedium;
        big.weight = 700;
        column->addWidget(teamLabel(QString::number(*count), big, tile, {}, false));
    } else if (counted) {
        column->addWidget(new Skeleton({ .width = 40, .height = 30 }, tile));
    }
    ThemeTextStyle title = theme.texts.titleMedium;
    title.weight = 600;
    column->addWidget(teamLabel(label, title, tile, {}, false));
    // At most two lines, the last cut with "…".
    if (subtitle)
        column->addWidget(linesLabelLike(
            teamLabel(*subtitle, theme.texts.bodySmall, tile, theme.scheme.onSurfaceVariant), 2));
    column->addStretch(1);
    return tile;
}

QWidget* linkTile(
    char32_t icon, const QString& label, std::function<void()> onPressed, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QFrame* row = styledPressable(std::move(onPressed), QStringLiteral("hubLink"), false, parent);
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(16);
    auto* glyph = new IconLabel(icon, 22, row);
    glyph->setColor(theme.scheme.onSurfaceVariant);
    line->addWidget(glyph);
    line->addWidget(
        teamLabel(label, theme.texts.bodyLarge, row, theme.scheme.onSurfaceVariant, false), 1);
    auto* chevron = new IconLabel(team_icons::chevronRight, 22, row);
    chevron->setColor(theme.scheme.onSurfaceVariant);
    line->addWidget(chevron);
    return row;
}

// One section's place on the page: its widget is replaced when what it shows changed, and the
// other sections stay as they are.
struct SectionSlot {
    QWidget* holder;
    QVBoxLayout* layout;
    QWidget* shown = nullptr;

    SectionSlot(QWidget* parent, const QString& name)
        : holder(new QWidget(parent))
        , layout(new QVBoxLayout(holder))
    {
        holder->setObjectName(name);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    template<typename Inputs, typename Build>
    void update(std::optional<Inputs>& built, Inputs inputs, Build&& build)
    {
        if (shown && built == inputs)
            return;
        QWidget* next = build(inputs, holder);
        if (shown) {
            layout->removeWidget(shown);
            shown->hide();
            shown->deleteLater();
        }
        shown = next;
        layout->addWidget(next);
        built = std::move(inputs);
    }
};

} // namespace

struct TeamHubBoard::HeaderInputs {
    bool coach = false;
    std::optional<int64_t> memberCount;
    friend bool operator==(const HeaderInputs&, const HeaderInputs&) = default;
};

struct TeamHubBoard::AgendaInputs {
    bool coach = false;
    bool twoColumns = false;
    std::optional<TeamAgenda> agenda;
    std::optional<AgendaLeadFooter> footer;
    // The lead card's "Today" or "In n days": the only part that moves with the clock alone.
    QString leadSoon;
    DateTime now;
    friend bool operator==(const AgendaInputs& a, const AgendaInputs& b)
    {
        return a.coach == b.coach && a.twoColumns == b.twoColumns && a.agenda == b.agenda
            && a.footer == b.footer && a.leadSoon == b.leadSoon;
    }
};

struct TeamHubBoard::ContentInputs {
    std::optional<int64_t> strategyCount;
    std::optional<int64_t> planCount;
    std::optional<QString> lastShared;
    std::optional<QString> plansSubtitle;
    friend bool operator==(const ContentInputs&, const ContentInputs&) = default;
};

struct TeamHubBoard::LifeInputs {
    enum class Pulse { loading, none, shown };
    bool coach = false;
    int64_t unread = 0;
    std::optional<CommentThread> latest;
    // The latest message of the latest thread that still says something.
    std::optional<TeamComment> message;
    QString subject;
    QString author;
    Pulse pulse = Pulse::none;
    std::optional<LeaderboardData> leaderboard;
    std::optional<QString> userId;
    friend bool operator==(const LifeInputs&, const LifeInputs&) = default;
};

struct TeamHubBoard::Sections {
    explicit Sections(QWidget* page)
        : header(page, QStringLiteral("teamHubHeaderSection"))
        , agenda(page, QStringLiteral("teamHubAgendaSection"))
        , content(page, QStringLiteral("teamHubContentSection"))
        , life(page, QStringLiteral("teamHubLifeSection"))
    {
    }
    SectionSlot header;
    SectionSlot agenda;
    SectionSlot content;
    SectionSlot life;
    std::optional<HeaderInputs> headerBuilt;
    std::optional<AgendaInputs> agendaBuilt;
    std::optional<ContentInputs> contentBuilt;
    std::optional<LifeInputs> lifeBuilt;
    QWidget* banner = nullptr;
    // The two columns' holder and the month calendar beside the agenda, while two columns show.
    QWidget* columns = nullptr;
    QVBoxLayout* right = nullptr;
    QWidget* calendar = nullptr;
    // The role the calendar was made for; none while the members load (a skeleton stands in).
    std::optional<std::optional<bool>> calendarRole;
    std::optional<bool> arrangedTwo;
};

TeamHubBoard::TeamHubBoard(
    state::ProviderContainer& container, routing::AppRouter& router, Team team, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_team(std::move(team))
{
    setObjectName(QStringLiteral("TeamHubBoard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PullRefreshArea([this] { return refresh(); }, this);
    scroll->setObjectName(QStringLiteral("teamBoardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "#teamBoardScroll, #teamBoardScroll > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 24);
    m_page = new QWidget(holder);
    m_column = new QVBoxLayout(m_page);
    m_column->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(m_page, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    m_sections = std::make_unique<Sections>(m_page);
    if (m_team.status() == TeamStatus::archived)
        m_sections->banner = new TeamOwnerLeftBanner(container, m_team, m_page);
    // Watched once for the board's life: a holder dropped and watched again at each rebuild
    // would load anew and wake the next rebuild, without end.
    watch(isTeamCoachProvider);
    watch(teamMembersProvider(m_team.id()));
    watch(trainingPlansProvider);
    watch(teamHubSummaryProvider);
    watch(teamStrategiesProvider);
    watch(teamThreadsProvider);
    watch(unreadThreadCountProvider);
    watch(latestTeamThreadProvider);
    watch(teamLeaderboardProvider);
    listen(
        teamMembersProvider(m_team.id()), [this](const auto&, const auto&) { onMembersChanged(); });
    // A board placed in a page already laid out knows its columns now; otherwise its first
    // size (before it is first shown) builds it.
    if (parent && parent->isVisible()) {
        m_twoColumns = parent->width() >= kTwoColumnWidth;
        rebuildNow();
    }
}

TeamHubBoard::~TeamHubBoard() = default;

QString TeamHubBoard::displayName(const Team& team)
{
    return team.decryptedName() ? *team.decryptedName() : teamText("team.team");
}

void TeamHubBoard::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    const bool two = event->size().width() >= kTwoColumnWidth;
    if (two != m_twoColumns || !m_built) {
        m_twoColumns = two;
        m_building = true;
        rebuildNow();
        m_building = false;
    }
}

void TeamHubBoard::onMembersChanged()
{
    const state::AsyncValue<std::vector<TeamMember>> members
        = container().read(teamMembersProvider(m_team.id()));
    if (!members.value())
        return;
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    if (!userId)
        return;
    // From the list just given: the role holder derived from it may not have caught up yet, and
    // would take a member still listed for one removed.
    const std::vector<TeamMember>& listed = *members.value();
    if (std::any_of(listed.begin(), listed.end(),
            [&userId](const TeamMember& member) { return member.userId() == *userId; }))
        return;
    runTeamAction(
        container().notifier(currentTeamProvider)->handleRemoval(m_team.id(), displayName(m_team)));
}

Task<void> TeamHubBoard::refresh()
{
    container().invalidate(currentTeamProvider);
    container().invalidate(teamMembersProvider(m_team.id()));
    container().invalidate(trainingPlansProvider);
    container().invalidate(teamThreadsProvider);
    container().invalidate(teamStrategiesProvider);
    // The latest question's messages and the lead session's tally follow the team's value, not
    // each reload of it: what the board shows of them loads again here.
    for (const QString& threadId : std::as_const(m_watchedMessages))
        container().invalidate(threadMessagesProvider(threadId));
    const QString tally = QStringLiteral("tally:");
    for (const QString& key : std::as_const(m_watchedFooters)) {
        if (key.startsWith(tally))
            container().invalidate(teamPlanTallyProvider(key.mid(tally.size())));
    }
    co_return;
}

void TeamHubBoard::openQuestions()
{
    runTeamAction(CommentThreadSheet::show(this, container(), *m_router));
}

std::optional<QString> TeamHubBoard::lastShared()
{
    const state::AsyncValue<std::vector<TeamStrategy>> plays
        = container().read(teamStrategiesProvider);
    if (!plays.value())
        return std::nullopt;
    std::optional<DateTime> latest;
    for (const TeamStrategy& play : *plays.value()) {
        if (play.status() == TeamStrategyStatus::archived)
            continue;
        if (!latest || play.sharedAt().microsecondsSinceEpoch > latest->microsecondsSinceEpoch)
            latest = play.sharedAt();
    }
    if (!latest)
        return std::nullopt;
    return teamText("team.hub.lastShared",
        { { QStringLiteral("date"), i18n::formatDateSkeleton(latest->toLocal(), u"MMMd") } });
}

TeamHubBoard::LifeInputs TeamHubBoard::lifeInputs(bool coach)
{
    LifeInputs inputs;
    inputs.coach = coach;
    inputs.unread = container().read(unreadThreadCountProvider);
    inputs.latest = container().read(latestTeamThreadProvider);
    if (inputs.latest) {
        const CommentThread& latest = *inputs.latest;
        const state::AsyncValue<std::vector<TeamComment>> messages
            = container().read(threadMessagesProvider(latest.id()));
        if (messages.value()) {
            for (const TeamComment& each : *messages.value()) {
                if (!each.deletedAt() && each.body() && !each.body()->isEmpty())
                    inputs.message = each;
            }
        }
        if (!m_watchedMessages.contains(latest.id())) {
            m_watchedMessages.insert(latest.id());
            watch(threadMessagesProvider(latest.id()));
        }
        const QString anchorId
            = latest.strategyId() ? *latest.strategyId() : latest.planId().value_or(QString());
        inputs.subject = threadSubjectLabel(container(), latest.anchorType(), anchorId);
        inputs.author = container().read(memberDisplayLabelProvider(
            inputs.message ? inputs.message->authorId() : latest.createdBy()));
    }
    const state::AsyncValue<std::optional<LeaderboardData>> board
        = container().read(teamLeaderboardProvider);
    if (board.isLoading() && !board.value()) {
        inputs.pulse = LifeInputs::Pulse::loading;
    } else if (!board.hasError() && board.value() && *board.value()) {
        inputs.pulse = LifeInputs::Pulse::shown;
        inputs.leaderboard = **board.value();
        inputs.userId = container().read(currentUserIdProvider);
    }
    return inputs;
}

QWidget* TeamHubBoard::questionsCard(const LifeInputs& inputs, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QFrame* card = new PressFrame([this] { openQuestions(); }, parent);
    styleTeamCard(card, QStringLiteral("teamQuestionsCard"));
    card->setAccessibleName(teamText("team.questionsChip"));
    const auto [column, head] = teamCardHead(card, team_icons::forum, 20,
        teamText("team.questionsChip"), theme.texts.titleSmall, { 16, 14, 16, 14 }, 6);
    if (inputs.unread > 0) {
        QLabel* pill = teamLabel(
            teamText("team.hub.newQuestions", { { QStringLiteral("n"), inputs.unread } }),
            theme.texts.labelMedium, card, theme.scheme.onError, false);
        pill->setObjectName(QStringLiteral("newQuestionsPill"));
        pill->setStyleSheet(QStringLiteral("QLabel#newQuestionsPill { background: %1; color: %2; "
                                           "border-radius: 10px; padding: 2px 8px; }")
                                .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
        head->addWidget(pill);
    }
    if (!inputs.latest) {
        column->addWidget(
            teamLabel(teamText("team.hub.noQuestions"), theme.texts.bodyMedium, card));
        column->addWidget(teamLabel(teamText("team.hub.askFromContent"), theme.texts.bodySmall,
            card, theme.scheme.onSurfaceVariant));
        return card;
    }
    // The latest message that still says something; its thread's count otherwise.
    const CommentThread& latest = *inputs.latest;
    const std::optional<TeamComment>& message = inputs.message;
    QLabel* first = teamBodyLabel(message
            ? *message->body()
            : teamText("comments.messageCount", { { QStringLiteral("n"), latest.messageCount() } }),
        theme.texts.bodyMedium, card, {}, 2);
    first->setObjectName(QStringLiteral("latestQuestion"));
    if (message) {
        QFont font = first->font();
        font.setItalic(true);
        first->setFont(font);
    }
    column->addWidget(first);
    const DateTime at
        = message ? message->createdAt() : latest.lastMessageAt().value_or(latest.createdAt());
    const QStringList parts { inputs.subject, inputs.author,
        i18n::formatDateSkeleton(at.toLocal(), u"MMMd") };
    QLabel* second = teamBodyLabel(parts.join(QStringLiteral(" · ")), theme.texts.bodySmall, card,
        theme.scheme.onSurfaceVariant, 2);
    column->addWidget(second);
    return card;
}

std::optional<AgendaLeadFooter> TeamHubBoard::leadFooter(const TrainingPlan& plan, bool coach)
{
    if (plan.items().empty())
        return std::nullopt;
    const QString key
        = (coach ? QStringLiteral("tally:") : QStringLiteral("standing:")) + plan.id();
    std::optional<TeamPlanTally> tally;
    std::optional<StudyStanding> standing;
    if (coach) {
        const state::AsyncValue<std::optional<TeamPlanTally>> known
            = container().read(teamPlanTallyProvider(plan.id()));
        if (known.value())
            tally = *known.value();
    } else {
        const state::AsyncValue<StudyStanding> known
            = container().read(planStudyStandingProvider(plan.id()));
        if (known.value())
            standing = *known.value();
    }
    if (!m_watchedFooters.contains(key)) {
        m_watchedFooters.insert(key);
        if (coach)
            watch(teamPlanTallyProvider(plan.id()));
        else
            watch(planStudyStandingProvider(plan.id()));
    }
    return agendaLeadFooter(plan, coach, tally, standing);
}

void TeamHubBoard::rebuild()
{
    // The holders answer one after another as the board opens: what changed before the next
    // frame is built once, in that frame, and only in the sections it touches.
    if (!m_built && !m_building)
        return;
    if (m_building) {
        build();
        return;
    }
    if (m_framePending)
        return;
    m_framePending = true;
    QPointer<TeamHubBoard> self(this);
    Scheduler::current().addPostFrameCallback([self] {
        if (!self)
            return;
        self->m_framePending = false;
        self->m_building = true;
        self->rebuildNow();
        self->m_building = false;
    });
}

TeamHubBoard::HeaderInputs TeamHubBoard::headerInputs(bool coach)
{
    // Counts stay skeletons until the team, its members, plans and plays have all loaded.
    const std::optional<TeamHubSummary> summary = container().read(teamHubSummaryProvider);
    return { .coach = coach,
        .memberCount = summary ? std::optional<int64_t>(summary->memberCount) : std::nullopt };
}

QWidget* TeamHubBoard::header(const HeaderInputs& inputs, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const QString name = displayName(m_team);
    routing::AppRouter* router = m_router;
    // The avatar, the name and member count (one button), the invite button.
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("teamHubHeader"));
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(12);
    headerLine->addWidget(new Avatar(initialOf(name), header));
    QFrame* open
        = styledPressable([router] { pushTeamRoute(*router, QStringLiteral("/team/manage")); },
            QStringLiteral("teamHubOpen"), false, header);
    auto* openColumn = new QVBoxLayout(open);
    openColumn->setContentsMargins(4, 2, 4, 2);
    openColumn->setSpacing(4);
    ThemeTextStyle nameStyle = theme.texts.titleLarge;
    nameStyle.weight = 700;
    // A long name is cut with an ellipsis where the invite button begins.
    auto* nameLabel = new ElidedLabel(name, open);
    nameLabel->setFont(nameStyle.font());
    nameLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme.scheme.onSurface.name()));
    nameLabel->setObjectName(QStringLiteral("teamName"));
    openColumn->addWidget(nameLabel);
    if (inputs.memberCount) {
        const QString countText
            = teamText("team.nMembers", { { QStringLiteral("n"), *inputs.memberCount } });
        auto* countRow = new QHBoxLayout;
        countRow->setSpacing(6);
        auto* people = new IconLabel(team_icons::people, 18, open);
        people->setColor(theme.scheme.onSurfaceVariant);
        countRow->addWidget(people);
        QLabel* count = teamLabel(
            countText, theme.texts.bodyMedium, open, theme.scheme.onSurfaceVariant, false);
        count->setObjectName(QStringLiteral("memberCount"));
        countRow->addWidget(count);
        auto* chevron = new IconLabel(team_icons::chevronRight, 18, open);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        countRow->addWidget(chevron);
        countRow->addStretch(1);
        openColumn->addLayout(countRow);
        open->setAccessibleName(name + QStringLiteral(", ") + countText);
    } else {
        openColumn->addWidget(new Skeleton({ .width = 96, .height = 12 }, open));
        open->setAccessibleName(name);
    }
    headerLine->addWidget(open, 1);
    m_invite = nullptr;
    if (inputs.coach && m_team.status() != TeamStatus::archived) {
        m_invite = teamButton(teamText("team.invite"), "tonal", header);
        m_invite->setObjectName(QStringLiteral("inviteButton"));
        m_invite->setIcon(iconOfGlyph(team_icons::personAdd, theme.accent(), 20));
        m_invite->setAccessibleName(teamText("team.invite"));
        // Large desktop text, or a header too narrow for the label: the icon alone, named by its
        // tooltip. The width is known only once laid out, and changes with the window.
        new InviteFormWatch(header, m_invite, TextScaler::factorFor(this) > 1.5);
        QObject::connect(m_invite, &QPushButton::clicked, this,
            [router] { pushTeamRoute(*router, QStringLiteral("/team/invite")); });
        headerLine->addWidget(m_invite, 0, Qt::AlignVCenter);
    }
    return header;
}

TeamHubBoard::AgendaInputs TeamHubBoard::agendaInputs(std::optional<bool> role)
{
    const bool coach = role.value_or(false);
    AgendaInputs inputs;
    inputs.coach = coach;
    inputs.twoColumns = m_twoColumns;
    inputs.now = DateTime::now();
    const state::AsyncValue<std::vector<TrainingPlan>> plans
        = container().read(trainingPlansProvider);
    // A skeleton until the plans and the role are known: drafts and "Plan a session" are an
    // organiser's.
    if (plans.value() && role) {
        inputs.agenda = TeamAgenda::of(*plans.value(), coach, inputs.now);
        if (!inputs.agenda->soon.empty()) {
            const TrainingPlan& lead = inputs.agenda->soon.front();
            inputs.footer = leadFooter(lead, coach);
            inputs.leadSoon = agendaHowSoon(*lead.scheduledAt(), inputs.now);
        }
    }
    return inputs;
}

QWidget* TeamHubBoard::agenda(const AgendaInputs& inputs, QWidget* parent)
{
    routing::AppRouter* router = m_router;
    TeamAgendaActions actions;
    actions.openPlan = [router](const TrainingPlan& plan) {
        pushTeamRoute(
            *router, QStringLiteral("/training-plans/") + routing::encodeComponent(plan.id()));
    };
    actions.studyPlan = [router](const TrainingPlan& plan) {
        pushTeamRoute(*router, QStringLiteral("/study/") + routing::encodeComponent(plan.id()));
    };
    actions.leadFooter = [footer = inputs.footer](const TrainingPlan&) { return footer; };
    actions.openDrafts
        = [router] { pushTeamRoute(*router, QStringLiteral("/training-plans?filter=draft")); };
    actions.planSession = [this, router] { openNewTeamPlan(*router, this); };
    if (!inputs.twoColumns)
        actions.openCalendar
            = [router] { pushTeamRoute(*router, QStringLiteral("/team/calendar")); };
    return teamAgendaSection(inputs.agenda, inputs.coach, inputs.now, actions, parent);
}

TeamHubBoard::ContentInputs TeamHubBoard::contentInputs(bool coach)
{
    ContentInputs inputs;
    if (const std::optional<TeamHubSummary> summary = container().read(teamHubSummaryProvider)) {
        inputs.strategyCount = summary->strategyCount;
        inputs.planCount = summary->planCount;
    }
    inputs.lastShared = lastShared();
    const state::AsyncValue<std::vector<TrainingPlan>> plans
        = container().read(trainingPlansProvider);
    if (plans.value()) {
        const TeamAgenda agenda = TeamAgenda::of(*plans.value(), coach, DateTime::now());
        inputs.plansSubtitle
            = teamText("team.hub.plansUpcoming", { { QStringLiteral("n"), agenda.upcomingCount } });
    }
    return inputs;
}

QWidget* TeamHubBoard::content(const ContentInputs& inputs, QWidget* parent)
{
    routing::AppRouter* router = m_router;
    auto* content = new QWidget(parent);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    contentColumn->addWidget(hubSectionHeading(teamText("team.hub.library"), content));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(
        libraryTile(
            team_icons::sportsBall, hubTileLabel("team.hub.strategies", inputs.strategyCount),
            inputs.strategyCount, true, inputs.lastShared,
            [router] { pushTeamRoute(*router, QStringLiteral("/team/strategies")); }, content),
        1);
    tiles->addWidget(
        libraryTile(
            team_icons::note, hubTileLabel("team.hub.plans", inputs.planCount), inputs.planCount,
            true, inputs.plansSubtitle,
            [router] { pushTeamRoute(*router, QStringLiteral("/training-plans")); }, content),
        1);
    contentColumn->addLayout(tiles);
    return content;
}

QWidget* TeamHubBoard::life(const LifeInputs& inputs, QWidget* parent)
{
    routing::AppRouter* router = m_router;
    // Team life: the questions card, the week's leaderboard (a skeleton while it loads, nothing
    // when it failed or is off) and the links.
    auto* life = new QWidget(parent);
    auto* lifeColumn = new QVBoxLayout(life);
    lifeColumn->setContentsMargins(0, 0, 0, 0);
    lifeColumn->setSpacing(8);
    lifeColumn->addWidget(hubSectionHeading(teamText("team.hub.teamLife"), life));
    lifeColumn->addWidget(questionsCard(inputs, life));
    if (inputs.pulse == LifeInputs::Pulse::loading) {
        lifeColumn->addWidget(new Skeleton({ .height = 176, .radius = 16 }, life));
    } else if (inputs.pulse == LifeInputs::Pulse::shown) {
        auto* compact = new gamification::LeaderboardCompact(
            *inputs.leaderboard, inputs.userId,
            [router] { pushTeamRoute(*router, QStringLiteral("/leaderboard")); }, life);
        compact->setObjectName(QStringLiteral("teamPulse"));
        lifeColumn->addWidget(compact);
    }
    if (inputs.coach)
        lifeColumn->addWidget(linkTile(
            team_icons::analytics, teamText("team.hub.teamStats"),
            [router] { pushTeamRoute(*router, QStringLiteral("/team/analytics")); }, life));
    lifeColumn->addWidget(linkTile(
        team_icons::trophy, teamText("team.hub.myAchievements"),
        [router] { pushTeamRoute(*router, QStringLiteral("/achievements")); }, life));
    return life;
}

void TeamHubBoard::arrange()
{
    Sections& sections = *m_sections;
    if (sections.arrangedTwo == m_twoColumns)
        return;
    sections.arrangedTwo = m_twoColumns;
    while (QLayoutItem* item = m_column->takeAt(0))
        delete item;
    QWidget* oldColumns = sections.columns;
    sections.columns = nullptr;
    m_page->setMaximumWidth(m_twoColumns ? 1200 : 720);
    if (m_twoColumns) {
        auto* columns = new QWidget(m_page);
        auto* split = new QHBoxLayout(columns);
        split->setContentsMargins(0, 0, 0, 0);
        split->setSpacing(24);
        auto* left = new QVBoxLayout;
        left->setSpacing(24);
        if (sections.banner)
            left->addWidget(sections.banner);
        left->addWidget(sections.header.holder);
        left->addWidget(sections.agenda.holder);
        left->addWidget(sections.content.holder);
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(24);
        right->addWidget(sections.life.holder);
        right->addStretch(1);
        split->addLayout(left, 3);
        split->addLayout(right, 2);
        m_column->addWidget(columns);
        sections.columns = columns;
        sections.right = right;
        sections.calendar = nullptr;
        sections.calendarRole.reset();
    } else {
        sections.right = nullptr;
        sections.calendar = nullptr;
        sections.calendarRole.reset();
        m_column->setSpacing(24);
        if (sections.banner)
            m_column->addWidget(sections.banner);
        m_column->addWidget(sections.header.holder);
        m_column->addWidget(sections.agenda.holder);
        m_column->addWidget(sections.content.holder);
        m_column->addWidget(sections.life.holder);
    }
    m_column->addStretch(1);
    if (oldColumns) {
        oldColumns->hide();
        oldColumns->deleteLater();
    }
}

void TeamHubBoard::placeCalendar(std::optional<bool> role)
{
    Sections& sections = *m_sections;
    if (!sections.right || sections.calendarRole == role)
        return;
    sections.calendarRole = role;
    // The calendar shows an organiser's drafts and lets them plan a day: it waits for the role.
    QWidget* next = role ? static_cast<QWidget*>(new TrainingCalendarSection(
                        container(), *m_router, *role, DateTime::now(), true, sections.columns))
                         : new Skeleton({ .height = 320, .radius = 16 }, sections.columns);
    if (sections.calendar) {
        sections.right->removeWidget(sections.calendar);
        sections.calendar->hide();
        sections.calendar->deleteLater();
    }
    sections.calendar = next;
    sections.right->insertWidget(0, next);
}

void TeamHubBoard::build()
{
    const bool coach = container().read(isTeamCoachProvider);
    // The role is known once the members are: until then what differs by role waits.
    const state::AsyncValue<std::vector<TeamMember>> members
        = container().read(teamMembersProvider(m_team.id()));
    const std::optional<bool> role
        = members.value() || members.hasError() ? std::optional(coach) : std::nullopt;
    Sections& sections = *m_sections;
    m_built = true;
    arrange();
    placeCalendar(role);
    sections.header.update(sections.headerBuilt, headerInputs(coach),
        [this](const HeaderInputs& inputs, QWidget* parent) { return header(inputs, parent); });
    sections.agenda.update(sections.agendaBuilt, agendaInputs(role),
        [this](const AgendaInputs& inputs, QWidget* parent) { return agenda(inputs, parent); });
    sections.content.update(sections.contentBuilt, contentInputs(coach),
        [this](const ContentInputs& inputs, QWidget* parent) { return content(inputs, parent); });
    sections.life.update(sections.lifeBuilt, lifeInputs(coach),
        [this](const LifeInputs& inputs, QWidget* parent) { return life(inputs, parent); });
}

} // namespace velmora
