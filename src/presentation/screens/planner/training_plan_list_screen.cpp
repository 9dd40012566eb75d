/*
 * Builds the page that lists a team's training plans and the helpers that open the plan editor.
 * The plans and the coach flag come from the provider container; rebuild() makes the status chips
 * afresh and calls showList(), which sorts the plans into sections and shows either a scrolling
 * list or a state panel. A new search text goes straight to showList(), a new status filter
 * through a rebuild, because the chips change with it. showList() records the section headers in
 * m_headers, and pinHeader() reads them after layout and while scrolling to hold a copy at the top
 * edge.
 */
#include "presentation/screens/planner/training_plan_list_screen.h"

#include "presentation/routing/route_location.h"
#include "presentation/widgets/team/team_doors.h"

#include "data/providers/auth_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"
#include "i18n/date_skeleton.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/planner/planner_parts.h"

#include "core/async/scheduler.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// The date a plan is ordered by: its own date, or the creation date for a plan without one, so
// that undated plans still take a definite place among the past and archived ones.
DateTime sortTime(const TrainingPlan& plan)
{
    return plan.scheduledAt() ? *plan.scheduledAt() : plan.createdAt();
}

QLabel* styled(QLabel* l, int pixelSize, int weight, const QColor& color)
{
    // Plan names pass through here: as plain text, angle brackets in a name are shown as they are,
    // where QLabel would otherwise guess at rich text.
    l->setTextFormat(Qt::PlainText);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

QLabel* trainingLabel(
    const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent)
{
    return styled(new QLabel(text, parent), pixelSize, weight, color);
}

QString dateText(const TrainingPlan& plan)
{
    return plan.scheduledAt() ? i18n::formatDateSkeleton(*plan.scheduledAt(), u"yMMMEd")
                              : plannerText("training.noDateSet");
}

QString strategiesText(const TrainingPlan& plan)
{
    return plannerText(
        "training.nStrategies", { { QStringLiteral("n"), int64_t(plan.items().size()) } });
}

// 40 high at the design's text size, taller as the desktop's text grows.
QWidget* trainingSectionHeader(
    const QString& title, std::size_t count, double textScale, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    // Sizes are rounded to whole pixels after scaling: at a factor of 1.25 the height of 40
    // becomes 50, the title's 16 becomes 20 and the count's 11 becomes 14 (13.75).
    const auto scaled = [textScale](double size) { return int(std::lround(size * textScale)); };
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("planSectionHeader"));
    row->setFixedHeight(scaled(40));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // One line, cut with an ellipsis where the row runs out.
    auto* name = styled(new ElidedTitle(title, row), scaled(16), 600, theme.scheme.onSurface);
    name->setObjectName(QStringLiteral("planSectionTitle"));
    layout->addWidget(name);
    auto* pill = trainingLabel(
        QString::number(count), scaled(11), 600, theme.scheme.onSurfaceVariant, row);
    pill->setObjectName(QStringLiteral("planSectionCount"));
    // Rounded by 12, as far as its height allows: Qt rounds no corner at all for a radius above
    // half the height, where the pill would stand square.
    const int radius = std::min(12, (pill->fontMetrics().height() + 2) / 2);
    // The section's heading stands on the page.
    pill->setStyleSheet(QStringLiteral("%1 border-radius: %2px; padding: 1px 8px;")
                            .arg(Tones::containerRules(Tones::containerOn(
                                theme.scheme.onSurfaceVariant, theme.scaffoldBackground)))
                            .arg(radius));
    // Its own height, not the row's.
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

} // namespace

TrainingPlanSections TrainingPlanSections::of(const std::vector<TrainingPlan>& plans, bool coach,
    std::optional<TrainingPlanStatus> filter, const QString& query, const DateTime& now)
{
    TrainingPlanSections out;
    const std::vector<TrainingPlan> visible = TrainingPlanFilters::visibleTo(plans, coach);
    // Taken before the filter and the search, so that showList() can tell a viewer without a
    // single plan from one whose filter or search matches nothing.
    out.noneVisible = visible.empty();
    const QString needle = query.toLower();
    for (const TrainingPlan& plan : visible) {
        if (filter && plan.status() != *filter)
            continue;
        // Both sides are lowered, so "press" finds "High Press"; a plan without a name contains no
        // text and drops out of a search.
        if (!needle.isEmpty() && !plan.name().toLower().contains(needle))
            continue;
        // Archived is tested before the date: an archived plan dated next week belongs with the
        // archived ones. A plan dated exactly at `now` is not after it and goes to the past, as
        // does one without a date.
        if (plan.status() == TrainingPlanStatus::archived)
            out.archived.push_back(plan);
        else if (plan.scheduledAt() && plan.scheduledAt()->isAfter(now))
            out.upcoming.push_back(plan);
        else
            out.past.push_back(plan);
    }
    const auto latestFirst = [](const TrainingPlan& a, const TrainingPlan& b) {
        return sortTime(b).isBefore(sortTime(a));
    };
    // The stable sort keeps plans with equal times in the order in which visibleTo() gave them, so
    // the rows do not change places between two builds of the same data.
    std::stable_sort(out.archived.begin(), out.archived.end(), latestFirst);
    std::stable_sort(out.past.begin(), out.past.end(), latestFirst);
    std::stable_sort(
        out.upcoming.begin(), out.upcoming.end(), [](const TrainingPlan& a, const TrainingPlan& b) {
            // Both dates can be dereferenced here because only plans with a date are put into
            // `upcoming`.
            return a.scheduledAt()->isBefore(*b.scheduledAt());
        });
    return out;
}

QString newTeamPlanLocation(const NewTeamPlan& plan)
{
    return newTeamPlanLocation(plan.copyOf, plan.day);
}

void openNewTeamPlan(QWidget* context, state::ProviderContainer&, routing::AppRouter& router,
    const NewTeamPlan& plan)
{
    openNewTeamPlan(router, context, plan.copyOf, plan.day);
}

void editTeamPlan(QWidget* context, state::ProviderContainer& container, routing::AppRouter& router,
    const QString& planId)
{
    // Editing needs the team to take writes as much as a new plan does.
    const auto team = container.read(currentTeamProvider);
    // Two levels are tested: whether the provider has a value and whether that value holds a team.
    // When either is missing, as while the team is still loading, nothing is refused here and the
    // call goes on.
    if (team.value() && *team.value() && !TeamSunset::canWrite(**team.value(), DateTime::now())) {
        showAppSnackBar(context, AppSnackKind::warning, plannerText("team.ownerLeft.readOnly"));
        return;
    }
    editTeamPlan(router, planId);
}

// Written from the same pieces as the card's visible texts, but with the name in full, which the
// card may cut. A plan that is no draft and has no strategies reads: name, type, date.
QString TrainingPlanListScreen::cardLabel(const TrainingPlan& plan)
{
    QStringList parts { plan.name().isEmpty() ? plannerText("training.untitledPlan") : plan.name(),
        planTypeName(plan.type()) };
    if (plan.status() == TrainingPlanStatus::draft)
        parts << plannerText("training.draft");
    parts << dateText(plan);
    if (!plan.items().empty())
        parts << strategiesText(plan);
    return parts.join(QStringLiteral(", "));
}

TrainingPlanListScreen::TrainingPlanListScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<TrainingPlanStatus> filter, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("TrainingPlanListScreen"), parent)
    , m_filter(filter)
{
    setTitle(plannerText("training.trainingPlans"));
    const AppTheme& theme = currentTheme();
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Stands in the same place as the scroll area below; showList() shows one of the two and hides
    // the other. Its layout is reached later through m_state->layout().
    m_state = new QWidget(body);
    new QVBoxLayout(m_state);
    stack->addWidget(m_state, 1);

    // The refresh captures the container rather than the screen. It invalidates the plans and
    // returns a task that is already finished, so the gesture does not wait for the new plans;
    // they arrive through the watch further down.
    state::ProviderContainer* held = &container;
    auto* scroll = new PullRefreshArea(
        [held] {
            held->invalidate(trainingPlansProvider);
            return Task<void>::ready();
        },
        body);
    scroll->setObjectName(QStringLiteral("trainingPlanList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    list->setMaximumWidth(720);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(8);
    m_controls = new QWidget(list);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(new AppSearchField({ .hint = plannerText("general.search"),
        .onChanged = [this](const QString& text) { setQuery(text); },
        .field = nullptr,
        .autofocus = false,
        .debounce = std::chrono::milliseconds(250),
        .onDismiss = {} }));
    m_chips = new QWidget(m_controls);
    // The chips wrap onto a second line where a narrow window runs out of room.
    new WrapLayout(m_chips, 8, 8);
    controls->addWidget(m_chips);
    column->addWidget(m_controls);
    auto* rowsHolder = new QWidget(list);
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    column->addWidget(rowsHolder);
    column->addSpacing(88);
    column->addStretch(1);
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(list);
    scroll->setWidget(centred);
    // Kept as a plain QWidget pointer; pinHeader() casts it back to QScrollArea, so whatever is
    // stored here must derive from that.
    m_scroll = scroll;
    stack->addWidget(scroll, 1);
    QObject::connect(
        scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pinHeader(); });

    m_fab = new QPushButton(iconOfGlyph(ShellIcons::add, theme.scheme.onPrimary, 20),
        plannerText("training.newPlan"), body);
    m_fab->setObjectName(QStringLiteral("trainingNewPlan"));
    m_fab->setAccessibleName(plannerText("training.newPlan"));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px;"
                       " padding: 12px 20px; font-weight: 600; }")
            .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    QObject::connect(m_fab, &QPushButton::clicked, this,
        [this] { openNewTeamPlan(this, this->container(), this->router()); });
    auto* fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 0, 16, 16);
    fabRow->addStretch(1);
    fabRow->addWidget(m_fab);
    stack->addLayout(fabRow);
    setBody(body);

    // The locale is watched because texts and dates are written into the widgets when they are
    // built. The first build comes last, as rebuild() and showList() use m_fab, m_chips, m_rows,
    // m_scroll and m_state set above.
    watch(localePreferenceProvider);
    watch(trainingPlansProvider);
    watch(isTeamCoachProvider);
    rebuildNow();
}

// Leaves the chips and the search field alone: showList() replaces the rows and the state panel,
// so the field is not rebuilt while someone types.
void TrainingPlanListScreen::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    showList();
}

void TrainingPlanListScreen::setStatusFilter(std::optional<TrainingPlanStatus> filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuildNow();
}

void TrainingPlanListScreen::rebuild()
{
    const bool coach = container().read(isTeamCoachProvider);
    m_fab->setVisible(coach);
    // The chips: All, Draft (coaches), Published, Archived.
    QLayout* chipRow = m_chips->layout();
    // takeAt() hands over the layout item but not the widget in it, so both are disposed of
    // separately. The widget goes by deleteLater() because the chip whose click led here may still
    // be inside its handler.
    while (QLayoutItem* item = chipRow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of sight at once: it is still painted where it was until it is deleted.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const AppTheme& theme = currentTheme();
    std::vector<std::pair<QString, std::optional<TrainingPlanStatus>>> chips {
        { plannerText("general.all"), std::nullopt }
    };
    if (coach)
        chips.push_back({ plannerText("training.draft"), TrainingPlanStatus::draft });
    chips.push_back({ plannerText("training.published"), TrainingPlanStatus::published });
    chips.push_back({ plannerText("training.archived"), TrainingPlanStatus::archived });
    for (const auto& chip : chips) {
        auto* button = new QPushButton(chip.first, m_chips);
        const std::optional<TrainingPlanStatus> status = chip.second;
        const bool selected = status == m_filter;
        button->setCheckable(true);
        button->setChecked(selected);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px;"
                           " padding: 4px 12px; background: transparent; color: %2; }"
                           " QPushButton:checked { background: %3; color: %4; }")
                .arg(theme.scheme.outline.name(), theme.scheme.onSurface.name(),
                    theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
        // A click on a checkable button has already toggled it when this runs. setStatusFilter()
        // returns early for the filter already set, so no rebuild would put the check back on the
        // chosen chip.
        QObject::connect(button, &QPushButton::clicked, this, [this, status, button] {
            // Choosing the chip already chosen keeps it chosen.
            button->setChecked(true);
            setStatusFilter(status);
        });
        chipRow->addWidget(button);
    }
    showList();
}

void TrainingPlanListScreen::showList()
{
    const AppTheme& theme = currentTheme();
    const auto plans = container().read(trainingPlansProvider);
    const bool coach = container().read(isTeamCoachProvider);
    auto* stateLayout = m_state->layout();
    while (QLayoutItem* item = stateLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of sight at once: it is still painted where it was until it is deleted.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of sight at once: it is still painted where it was until it is deleted.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The stretches above and below hold the content in the middle of the height. The alignment is
    // set after addWidget(), as a layout can align only what it contains.
    const auto showState = [&](QWidget* content) {
        m_scroll->hide();
        m_state->show();
        static_cast<QVBoxLayout*>(stateLayout)->addStretch(1);
        stateLayout->addWidget(content);
        stateLayout->setAlignment(content, Qt::AlignCenter);
        static_cast<QVBoxLayout*>(stateLayout)->addStretch(1);
    };
    // The recorded headers are being deleted, so the list is emptied before pinHeader() can run
    // again, and the pinned copy is hidden for the outcomes below that have no headers.
    m_headers.clear();
    if (m_pinned)
        m_pinned->hide();
    // A reload that still carries the former plans does not come in here; the list then stays up
    // with them. Likewise, the error below is shown only without a value.
    if (plans.isLoading() && !plans.hasValue()) {
        // The first load: five rows of placeholders where the cards will stand.
        m_scroll->hide();
        m_state->show();
        stateLayout->addWidget(new SkeletonList(5, 16));
        static_cast<QVBoxLayout*>(stateLayout)->addStretch(1);
        return;
    }
    if (!plans.hasValue()) {
        state::ProviderContainer* held = &container();
        showState(new ErrorStateView(
            plannerText("training.failedToLoadPlans"),
            [held] { held->invalidate(trainingPlansProvider); }, plannerText("general.retry")));
        return;
    }
    const TrainingPlanSections sections
        = TrainingPlanSections::of(*plans.value(), coach, m_filter, m_query, DateTime::now());
    // The whole page goes to the panel here, search field and chips included, because they sit
    // inside the scroll area that showState() hides.
    if (sections.noneVisible) {
        auto* panel = new EmptyState({ .icon = ShellIcons::calendarToday,
            .title = plannerText("training.noTrainingPlansYet"),
            .message = plannerText(
                coach ? "training.createPlanDescription" : "training.noPlansFromCoach") });
        // Centred, the panel is only as wide as it asks: wide enough for the line unwrapped
        // (a wrapped line is cut to the height of one).
        if (QLabel* message = panel->messageLabel()) {
            message->setMinimumWidth(
                std::min(480, message->fontMetrics().horizontalAdvance(message->text()) + 8));
        }
        showState(panel);
        return;
    }
    m_state->hide();
    m_scroll->show();
    // There are plans, but the filter or the search leaves none. The notice goes among the rows,
    // below the search field and the chips, so that both can still be changed.
    if (sections.empty()) {
        m_rows->addWidget(new EmptyState({ .icon = ShellIcons::searchOff,
            .title = plannerText("training.noTrainingPlansYet"),
            .dense = true }));
        return;
    }
    const auto addCards = [&](const std::vector<TrainingPlan>& shown) {
        for (const TrainingPlan& plan : shown) {
            // Copied, because the plan lives in `sections`, a local that is gone by the time the
            // card is tapped.
            const QString id = plan.id();
            const bool editsDraft = coach && plan.status() == TrainingPlanStatus::draft;
            // A coach's draft goes through the write check in editTeamPlan() to the editor; other
            // plans open their own page. The id is encoded, so that a slash in it does not split
            // the path.
            auto* card = new PlanTapCard(cardLabel(plan), [this, id, editsDraft] {
                if (editsDraft)
                    editTeamPlan(this, container(), router(), id);
                else
                    (void)router().push(
                        QStringLiteral("/training-plans/") + routing::encodeComponent(id));
            });
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(14, 10, 14, 10);
            row->addWidget(new PlanTypeBadge(plan.type(),
                               planTypeColours(plan.type(), theme.scheme.surfaceContainer), card),
                0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* titleRow = new QHBoxLayout;
            const QString name
                = plan.name().isEmpty() ? plannerText("training.untitledPlan") : plan.name();
            auto* title = trainingLabel(name, 14, 600, theme.scheme.onSurface, card);
            title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 480));
            titleRow->addWidget(title, 1);
            if (plan.status() == TrainingPlanStatus::draft) {
                auto* pill = trainingLabel(
                    plannerText("training.draft"), 11, 600, theme.scheme.onSurfaceVariant, card);
                // A neutral container on the card.
                pill->setStyleSheet(
                    QStringLiteral("%1 border-radius: 8px; padding: 1px 7px;")
                        .arg(Tones::containerRules(Tones::containerOn(
                            theme.scheme.onSurfaceVariant, theme.scheme.surfaceContainer))));
                titleRow->addWidget(pill);
            }
            texts->addLayout(titleRow);
            QString subtitle = dateText(plan);
            if (!plan.items().empty())
                subtitle += QStringLiteral(" · ") + strategiesText(plan);
            texts->addWidget(trainingLabel(subtitle, 12, 400, theme.scheme.onSurfaceVariant, card));
            row->addLayout(texts, 1);
            const char32_t glyph = editsDraft ? ShellIcons::edit : ShellIcons::chevronRight;
            auto* end = trainingLabel(
                QString::fromUcs4(&glyph, 1), 20, 400, theme.scheme.onSurfaceVariant, card);
            end->setFont(iconFont(20));
            row->addWidget(end);
            // After the last child has been added: findChildren() finds those present now, at any
            // depth, and the attribute lets the mouse through them to the card.
            for (QWidget* child : card->findChildren<QWidget*>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_rows->addWidget(card);
        }
    };
    const double textScale = TextScaler::factorFor(this);
    // The header is recorded with its title and count, from which pinHeader() builds the copy. The
    // order of these calls is the order on the page, and pinHeader() relies on it.
    const auto addSection = [&](const QString& title, const std::vector<TrainingPlan>& shown) {
        QWidget* header = trainingSectionHeader(title, shown.size(), textScale, nullptr);
        m_rows->addWidget(header);
        m_headers.push_back({ header, title, shown.size() });
        addCards(shown);
    };
    if (!sections.upcoming.empty())
        addSection(plannerText("training.upcoming"), sections.upcoming);
    // Past makes sense as a heading beside Upcoming; when there is nothing upcoming the section
    // takes the list's general title.
    if (!sections.past.empty())
        addSection(
            plannerText(sections.upcoming.empty() ? "training.trainingPlans" : "training.past"),
            sections.past);
    if (!sections.archived.empty())
        addSection(plannerText("training.archived"), sections.archived);
    // Placed once the rows are laid out.
    const QPointer<TrainingPlanListScreen> self(this);
    // The guard is needed because the screen may be deleted before the callback runs.
    Scheduler::current().addPostFrameCallback([self] {
        if (self)
            self->pinHeader();
    });
}

void TrainingPlanListScreen::pinHeader()
{
    auto* area = static_cast<QScrollArea*>(m_scroll);
    QWidget* viewport = area->viewport();
    // The section whose header has gone above the top holds the top; the next header pushes it
    // out as it arrives.
    int current = -1;
    // With the first header at -120, the second at 30 and headers 40 high, current is 0 and
    // nextTop 30, so the copy is placed at min(0, 30 - 40) = -10. Without a next header nextTop
    // stays at the maximum and the copy rests at 0.
    int nextTop = std::numeric_limits<int>::max();
    for (int i = 0; i < int(m_headers.size()); ++i) {
        const QWidget* header = m_headers[std::size_t(i)].header;
        if (!header || !header->isVisibleTo(area))
            continue;
        const int top = header->mapTo(viewport, QPoint(0, 0)).y();
        // A header exactly at 0 is still whole and needs no copy. Headers run downwards, so the
        // first one not above the edge ends the search.
        if (top < 0) {
            current = i;
        } else {
            nextTop = top;
            break;
        }
    }
    if (current < 0 || !m_scroll->isVisible()) {
        if (m_pinned)
            m_pinned->hide();
        return;
    }
    const PinnedHeader& pinned = m_headers[std::size_t(current)];
    // The copy is kept while scrolling and made anew only when title, count or height differ; the
    // height changes with the text scale.
    if (!m_pinned || m_pinnedTitle != pinned.title || m_pinnedCount != pinned.count
        || m_pinned->height() != pinned.header->height()) {
        delete m_pinned;
        // The parent is the viewport, not the scrolled content, so the copy stays put while the
        // rows move; its filled background keeps them from showing through.
        m_pinned = trainingSectionHeader(
            pinned.title, pinned.count, TextScaler::factorFor(this), viewport);
        m_pinned->setObjectName(QStringLiteral("planPinnedHeader"));
        m_pinned->setAutoFillBackground(true);
        QPalette ground = m_pinned->palette();
        ground.setColor(QPalette::Window, currentTheme().scheme.background);
        m_pinned->setPalette(ground);
        m_pinnedTitle = pinned.title;
        m_pinnedCount = pinned.count;
    }
    const QRect at(pinned.header->mapTo(viewport, QPoint(0, 0)), pinned.header->size());
    const int y = std::min(0, nextTop - at.height());
    m_pinned->setGeometry(at.x(), y, at.width(), at.height());
    m_pinned->show();
    m_pinned->raise();
}

void TrainingPlanListScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("training-plans"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            std::optional<TrainingPlanStatus> filter;
            const QString name = arguments.value(QStringLiteral("statusFilter")).toString();
            if (!name.isEmpty())
                filter = enumFromName<TrainingPlanStatus>(name);
            return new TrainingPlanListScreen(router.container(), router, filter, parent);
        });
}

} // namespace velmora
