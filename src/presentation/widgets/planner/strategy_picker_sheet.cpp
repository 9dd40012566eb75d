/*
 * Lists plays as rows with checkboxes and hands back the ticked ones as indexes into the given
 * offers. `pick` opens the sheet and waits; the constructor builds one row per offer, and
 * `rebuild` fills in the texts, which may arrive later for plays without a name of their own. Each
 * tick updates `m_ticked` and the add button, whose click closes the sheet with the sorted
 * indexes. An offer, its row and its tick share one index, so offers and rows must keep the same
 * order and length.
 */
#include "presentation/widgets/planner/strategy_picker_sheet.h"

#include "data/providers/team/team_strategy_display_cache.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

namespace velmora {

namespace {

// Changes the text colour alone on a copy of the label's palette, so its other colours stay as
// they were.
void mute(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
    label->setPalette(palette);
}

// A play's row: a press anywhere on it ticks its box, as a press on the box does.
class PickRow : public QWidget {
public:
    using QWidget::QWidget;
    // Stays null on the row of a play already in the plan, which makes a press there do nothing.
    QCheckBox* box = nullptr;

protected:
    // Labels let the mouse event through to the row, while the box accepts its own, so a press on
    // the box toggles once and not twice. Letting go outside the row ticks nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (box && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            box->toggle();
    }
};

} // namespace

StrategyPickerSheet::StrategyPickerSheet(
    state::ProviderContainer& container, std::vector<Offer> offers, QWidget* parent)
    : HolderWidget(container, parent)
    , m_offers(std::move(offers))
{
    const ColorScheme& scheme = currentTheme().scheme;
    setObjectName(QStringLiteral("strategyPicker"));
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(plannerHeading(plannerText("training.addStrategies"), this), 1);
    m_add = new QPushButton(this);
    m_add->setProperty("buttonKind", QStringLiteral("filled"));
    m_add->setDefault(true);
    // The result must hold exactly a `std::vector<int>`, the type `pick` casts it to; any other
    // would read as a dismissal.
    QObject::connect(m_add, &QPushButton::clicked, this, [this] {
        if (!m_ticked.isEmpty())
            popModalOf(this, std::any(ticked()));
    });
    header->addWidget(m_add);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    // The sheet's own surface shows through the list.
    list->setObjectName(QStringLiteral("strategy-picker-list"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         " #strategy-picker-list { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // `i` is captured by value in the toggle handler below and is also the number the caller gets
    // back.
    for (int i = 0; i < int(m_offers.size()); ++i) {
        const Offer& offer = m_offers[std::size_t(i)];
        auto* row = new PickRow(list);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        line->setSpacing(12);
        Row shown;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        if (offer.inPlan) {
            auto* tick = new IconLabel(ShellIcons::checkCircle, 24, row);
            tick->setColor(scheme.onSurfaceVariant);
            line->addWidget(tick);
        } else {
            // A team play's sport is known once it is read.
            shown.sport = new SportIcon(offer.activityId, scheme.onSurfaceVariant, 24, row);
            line->addWidget(shown.sport);
            // The name is a label before the box, cut to one line; a press on it ticks the box.
            shown.box = new QCheckBox(row);
            row->box = shown.box;
            row->setCursor(Qt::PointingHandCursor);
            // `toggled` fires for a press on the box and for the row's `toggle()` alike, so both
            // ways keep `m_ticked` in step.
            QObject::connect(shown.box, &QCheckBox::toggled, this, [this, i](bool on) {
                if (on)
                    m_ticked.insert(i);
                else
                    m_ticked.remove(i);
                showAddButton();
            });
        }
        // Play names are written by the user or team members: plain text on one line, so a long
        // one never widens the sheet.
        shown.title = new OneLineLabel(QString(), row);
        texts->addWidget(shown.title);
        shown.subtitle = plainLabel(QString(), row);
        mute(shown.subtitle);
        texts->addWidget(shown.subtitle);
        line->addLayout(texts, 1);
        // A checkbox row: the box stands at the end.
        if (shown.box)
            line->addWidget(shown.box);
        row->setEnabled(!offer.inPlan);
        rows->addWidget(row);
        // Rows without a box are stored too; skipping them would shift every later index.
        m_rows.push_back(shown);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Runs after the loop because it reads `m_rows` at each offer's index.
    rebuild();
    showAddButton();
}

// Null for an index out of range and for a play already in the plan.
QCheckBox* StrategyPickerSheet::box(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)].box : nullptr;
}

// Ascending by offer, whatever the order of ticking: ticking 2 and then 0 gives {0, 2}.
std::vector<int> StrategyPickerSheet::ticked() const
{
    std::vector<int> out(m_ticked.begin(), m_ticked.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Raises the natural height to the minimum height when that is larger: 300 against a minimum of
// 420 gives 420.
QSize StrategyPickerSheet::sizeHint() const
{
    const QSize natural = HolderWidget::sizeHint();
    return { natural.width(), std::max(natural.height(), minimumHeight()) };
}

// Can run again at any time: it drops the watches of the last run before taking new ones, and
// rewrites texts without touching the ticks.
void StrategyPickerSheet::rebuild()
{
    clearWatches();
    for (std::size_t i = 0; i < m_offers.size(); ++i) {
        const Offer& offer = m_offers[i];
        const Row& row = m_rows[i];
        QString name;
        QString subtitle;
        if (offer.name) {
            name = *offer.name;
        } else {
            const TeamStrategyBrief brief = watch(teamStrategyBriefProvider(offer.id));
            // Stands in until the brief has a name.
            name = brief.name.value_or(plannerText("training.decrypting"));
            if (row.sport && brief.activityId)
                row.sport->setActivityId(*brief.activityId);
            if (!brief.presets.empty())
                subtitle = plannerText("training.nPresetsAvailable",
                    { { QStringLiteral("n"), i18n::TextArg(int64_t(brief.presets.size())) } });
        }
        // Comes after the preset count so that it replaces it.
        if (offer.inPlan)
            subtitle = plannerText("training.alreadyInPlan");
        // The box carries no text, so assistive technology needs the play's name set here.
        if (row.box)
            row.box->setAccessibleName(name);
        row.title->setFullText(name);
        row.subtitle->setText(subtitle);
        row.subtitle->setVisible(!subtitle.isEmpty());
    }
}

// With nothing ticked the button shows the plain add text and is disabled; with three ticked it
// shows the count text with n = 3.
void StrategyPickerSheet::showAddButton()
{
    const int n = int(m_ticked.size());
    m_add->setText(n > 0 ? plannerText(
                       "training.addCount", { { QStringLiteral("n"), i18n::TextArg(int64_t(n)) } })
                         : plannerText("general.add"));
    m_add->setEnabled(n > 0);
}

Task<std::optional<std::vector<int>>> StrategyPickerSheet::pick(
    QWidget* context, state::ProviderContainer& container, std::vector<Offer> offers)
{
    auto* sheet = new StrategyPickerSheet(container, std::move(offers));
    // Opens at half the window's height, dragged between 30 % and 80 %.
    const AppSheetLook look { .handleWidth = 40,
        .sizes = AppSheetSizes { .initial = 0.5, .min = 0.3, .max = 0.8 } };
    const std::any result = co_await showAppSheet(context, sheet, look);
    // The pointer form of the cast gives null instead of throwing when the sheet closes without a
    // list, which becomes `nullopt`. A list from the add button has at least one index.
    if (const auto* chosen = std::any_cast<std::vector<int>>(&result))
        co_return *chosen;
    co_return std::nullopt;
}

} // namespace velmora
