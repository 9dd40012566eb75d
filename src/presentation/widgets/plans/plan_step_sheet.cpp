/*
 * Shows one step as a scrolling form and hands an edited copy back through the modal's result. The
 * view box and the two sliders write to the draft as they change, while title and notes stay in
 * their widgets until the result is built. Closing packs that result into a std::any, and the
 * coroutine awaiting the sheet unpacks it, with nothing to unpack after a dismissal. On the first
 * show the sheet focuses a field or scrolls to the asked one, whose highlight then fades. New
 * views may arrive while it is open: they refill the view box and leave the draft as it is.
 */
#include "presentation/widgets/plans/plan_step_sheet.h"

#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/plans/plan_notes_field.h"

#include "domain/planning/plan_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include "core/animation/curves.h"
#include "core/async/scheduler.h"
#include "core/text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <cmath>

namespace velmora {

namespace {

// Expects a font sized in points: one sized in pixels reports a pointSizeF() of -1, which gives no
// usable size here.
QFont scaled(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// The highlight behind the asked field: a rounded panel of the primary colour whose opacity falls
// from 12 % to nothing along an ease-in curve, over twice the slow motion.
class SpotPanel final : public QFrame {
public:
    SpotPanel()
    {
        setObjectName(QStringLiteral("plan-step-spot"));
        const MotionScale motion = ThemeContext::motion(currentTheme());
        m_fade.setDuration(motion.apply(2 * motion.slow()));
        // A tick only asks for a repaint. paintEvent() works the opacity out from the controller's
        // value, so no second copy of it has to be kept in step.
        m_listener = m_fade.addListener([this] { update(); });
    }
    // Runs from 0.12 at value 0 to 0 at value 1. The ease-in curve moves slowly at first, so the
    // tint stays near its full strength early on and drops fastest at the end.
    double opacity() const { return 0.12 * (1.0 - Curves::easeIn.transform(m_fade.value())); }
    void start()
    {
        // Called on every show of the sheet. A fade that is running or has finished is left alone,
        // so the highlight plays once.
        if (!m_fade.isAnimating() && !m_fade.isCompleted())
            m_fade.forward();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double alpha = opacity();
        if (alpha <= 0.0)
            return;
        QColor fill = currentTheme().scheme.primary;
        fill.setAlphaF(float(alpha));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    AnimationController m_fade;
    Subscription m_listener;
};

} // namespace

int64_t PlanStepSheet::ceilingMinutes(int64_t minutes)
{
    // Adding 4 before the whole-number division rounds up: 31 gives 35 / 5 * 5 = 35, 35 gives 39 /
    // 5 * 5 = 35, and 36 gives 40.
    return minutes <= 30 ? 30 : (minutes + 4) / 5 * 5;
}

// The draft is copied from m_options, not from the parameter, which has been moved from by then.
// This relies on m_options being declared before m_draft in the class.
PlanStepSheet::PlanStepSheet(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_draft(m_options.step)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(10);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("plan-step-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("plan-step-form"));
    // Area, form and viewport all stay unfilled so that the sheet's own background shows through.
    // The form is matched by its object name, so the rule does not reach the fields inside it.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         " #plan-step-form { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);
    // The heading scrolls with the fields.
    m_heading = new LinesLabel(2, m_options.heading, form);
    m_heading->setFont(scaled(m_heading->font(), 1.3, true));
    fields->addWidget(m_heading);

    // m_title exists only for a free step, so code that uses it has to check for null, as result()
    // and showEvent() do.
    if (m_options.forFreeStep) {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(plainLabel(planText(u"training.outline.freeStepTitle"), box));
        m_title = new QLineEdit(m_options.step.title, box);
        m_title->setPlaceholderText(planText(u"training.outline.freeStepTitleHint"));
        m_title->setAccessibleName(planText(u"training.outline.freeStepTitle"));
        rows->addWidget(m_title);
        fields->addWidget(box);
    }

    if (m_options.views) {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->addWidget(plainLabel(planText(u"training.itemViewLabel"), box));
        m_view = new QComboBox(box);
        m_view->setAccessibleName(planText(u"training.itemViewLabel"));
        // `activated` fires for a pick by the user and not for changes made in code, so
        // showViews() can clear and refill the box without overwriting the draft's preset. The
        // default entry carries an empty id, which becomes "no preset".
        QObject::connect(m_view, &QComboBox::activated, this, [this](int index) {
            const QString id = m_view->itemData(index).toString();
            m_draft = m_draft.withPreset(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
        rows->addWidget(m_view);
        m_viewSupport = linesLabelLike(plainLabel(QString(), box), 2);
        // Needs both the box and the support label, so it runs only after the two are made.
        showViews();
        rows->addWidget(m_viewSupport);
        fields->addWidget(field(PlanStepField::view, box));
    }

    {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->addWidget(plainLabel(planText(u"training.itemNotesLabel"), box));
        m_notes = new PlanNotesField(3, box);
        m_notes->setPlainText(m_options.step.notes);
        m_notes->setPlaceholderText(planText(u"training.itemNotesHint"));
        m_notes->setAccessibleName(planText(u"training.itemNotesLabel"));
        rows->addWidget(m_notes);
        fields->addWidget(field(PlanStepField::notes, box));
    }

    {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        auto* caption = new QHBoxLayout;
        caption->addWidget(plainLabel(planText(u"training.itemDurationLabel"), box), 1);
        m_durationValue = plainLabel({}, box);
        caption->addWidget(m_durationValue);
        rows->addLayout(caption);
        m_duration = new QSlider(Qt::Horizontal, box);
        m_duration->setAccessibleName(planText(u"training.itemDurationLabel"));
        m_duration->setSingleStep(5);
        m_duration->setPageStep(5);
        m_duration->setTickInterval(5);
        // For example 37 gives 32 / 5 = 6.4, rounded to 6, so 35 minutes; 38 gives 6.6, rounded to
        // 7, so 40.
        QObject::connect(m_duration, &QSlider::valueChanged, this, [this](int value) {
            // Snapped to the slider's steps of 5 from 5.
            const int64_t snapped = 5 + int64_t(std::round((value - 5) / 5.0)) * 5;
            if (snapped == m_draft.minutes)
                return;
            m_draft = m_draft.copyWith({ .minutes = snapped });
            showDuration();
        });
        rows->addWidget(m_duration);
        fields->addWidget(field(PlanStepField::duration, box));
        // Gives the slider its first range and value, so it has to follow the creation of both the
        // slider and the value label.
        showDuration();
    }

    // For a free step the difficulty slider and its label stay null, and showDifficulty(), which
    // uses the label unchecked, is not called.
    if (!m_options.forFreeStep) {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        auto* caption = new QHBoxLayout;
        caption->addWidget(plainLabel(planText(u"training.itemDifficultyLabel"), box), 1);
        m_difficultyValue = plainLabel({}, box);
        caption->addWidget(m_difficultyValue);
        rows->addLayout(caption);
        m_difficulty = new QSlider(Qt::Horizontal, box);
        m_difficulty->setAccessibleName(planText(u"training.itemDifficultyLabel"));
        m_difficulty->setRange(1, 5);
        // Set before the signal is connected: a stored difficulty outside 1 to 5 is clamped on the
        // slider only, and the draft keeps it until the user moves the slider.
        m_difficulty->setValue(int(std::clamp<int64_t>(m_draft.difficulty, 1, 5)));
        QObject::connect(m_difficulty, &QSlider::valueChanged, this, [this](int value) {
            m_draft = m_draft.copyWith({ .difficulty = int64_t(value) });
            showDifficulty();
        });
        rows->addWidget(m_difficulty);
        fields->addWidget(field(PlanStepField::difficulty, box));
        showDifficulty();
    }
    fields->addStretch(1);

    auto* buttons = new QHBoxLayout;
    if (m_options.canDuplicate) {
        auto* duplicate = new QPushButton(planText(u"training.duplicateStage"), this);
        // Has to be set before ensurePolished() below: style sheet selectors on a property are
        // matched when the widget is polished, and the icon's colour is read from the palette
        // right after.
        duplicate->setProperty("buttonKind", QStringLiteral("outlined"));
        // The icon in the colour the button's kind gives its text.
        duplicate->ensurePolished();
        duplicate->setIcon(iconOfGlyph(
            ShellIcons::contentCopy, duplicate->palette().color(QPalette::ButtonText), 18));
        QObject::connect(duplicate, &QPushButton::clicked, this, [this] { close(true); });
        buttons->addWidget(duplicate, 1);
    }
    auto* done = new QPushButton(planText(u"general.done"), this);
    done->setProperty("buttonKind", QStringLiteral("filled"));
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, this, [this] { close(false); });
    buttons->addWidget(done, 1);
    column->addLayout(buttons);
}

// Returns the widget to put into the form: `content` itself, or a new panel around it when it is
// the asked field. The panel has no parent until the caller adds it to the form's layout. Without
// a focus, or with one on a field this step does not have, m_spot stays null.
QWidget* PlanStepSheet::field(PlanStepField which, QWidget* content)
{
    if (m_options.focus != which)
        return content;
    // The highlighted field sits on a faint rounded panel of the primary colour that fades.
    auto* spot = new SpotPanel;
    auto* inner = new QVBoxLayout(spot);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(content);
    m_spot = spot;
    return spot;
}

double PlanStepSheet::spotlightOpacity() const
{
    // The cast holds because field() alone sets m_spot, and to a SpotPanel. The header keeps a
    // plain QWidget pointer since the panel's type is local to this file.
    const auto* spot = static_cast<const SpotPanel*>(m_spot);
    return spot ? spot->opacity() : 0.0;
}

void PlanStepSheet::scrollToSpot()
{
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("plan-step-scroll"));
    if (!scroll || !m_spot || !m_spot->isVisible())
        return;
    QScrollBar* bar = scroll->verticalScrollBar();
    // Centred in the view, as far as the form lets it go.
    const int middle = m_spot->mapTo(scroll->widget(), QPoint(0, m_spot->height() / 2)).y();
    m_scrollFrom = bar->value();
    // With the field's middle at 500 and a view 300 high the target is 350; if the bar ends at
    // 280, it becomes 280.
    m_scrollTo
        = std::clamp(middle - scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
    m_scroll.setDuration(ThemeContext::motion(currentTheme()).standard());
    // The listener belongs to the sheet and not to the bar, so it checks that the bar still exists
    // on each tick.
    const QPointer<QScrollBar> held(bar);
    m_scrollListener = m_scroll.addListener([this, held] {
        if (held)
            held->setValue(int(std::lround(m_scrollFrom
                + (m_scrollTo - m_scrollFrom) * Curves::easeInOut.transform(m_scroll.value()))));
    });
    m_scroll.forward(0.0);
}

void PlanStepSheet::showDuration()
{
    const int64_t ceiling = ceilingMinutes(m_draft.minutes);
    // setRange() and setValue() would otherwise emit valueChanged and run the handler that edits
    // the draft. For a 12 minute step, a new slider at 0 would be lifted to 5 by the range 5 to
    // 30, and the draft would become 5 minutes just by being shown.
    const QSignalBlocker quiet(m_duration);
    m_duration->setRange(5, int(ceiling));
    m_duration->setValue(int(std::clamp<int64_t>(m_draft.minutes, 5, ceiling)));
    m_durationValue->setText(planMinutesText(m_draft.minutes));
}

void PlanStepSheet::showDifficulty()
{
    m_difficultyValue->setText(difficultyLabel(m_draft.difficulty));
}

PlanStep PlanStepSheet::result() const
{
    // The draft holds no edits of the title or notes, so both are read here. A step without a
    // title field keeps its own title, trimmed.
    PlanStep out = m_draft;
    out.title = m_title ? trimText(m_title->text()) : trimText(m_options.step.title);
    out.notes = trimText(m_notes->toPlainText());
    return out;
}

void PlanStepSheet::close(bool duplicate)
{
    // The std::any must hold exactly a Result, since present() casts to that type and takes
    // anything else for a dismissal.
    popModalOf(this, std::any(Result { duplicate, result() }));
}

void PlanStepSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    // A widget can be shown more than once. Focus and scrolling belong to the first show only, so
    // that a later one does not pull the user away from where they were.
    m_focused = true;
    if (m_options.focus == PlanStepField::notes) {
        m_notes->setFocus();
    } else if (!m_options.focus && m_title && m_options.step.title.isEmpty()) {
        m_title->setFocus();
    } else if (m_spot) {
        // After the first frame, once the form is laid out, and only while still shown.
        const QPointer<PlanStepSheet> self(this);
        Scheduler::current().addPostFrameCallback([self] {
            if (self && self->isVisible())
                self->scrollToSpot();
        });
    }
    if (m_spot)
        static_cast<SpotPanel*>(m_spot)->start();
}

void PlanStepSheet::showViews()
{
    // Callers make sure that m_options.views is set; the constructor and showPlay() both check it
    // first.
    const PlanStepViews& views = *m_options.views;
    m_view->clear();
    m_view->addItem(planText(u"training.itemViewDefault"), QString());
    for (const VisibilityPreset& preset : views.presets)
        m_view->addItem(preset.name(), preset.id());
    const PlanStepView shown = PlanStepView::of(m_draft, views);
    // Index 0 is the default entry. It stays selected when no preset is chosen, and -1 leaves the
    // box blank rather than claim the default while the views are still being read.
    int selected = 0;
    if (shown.kind == PlanStepView::Kind::preset && m_draft.presetId)
        selected = m_view->findData(*m_draft.presetId);
    else if (m_draft.presetId && !views.ready)
        selected = -1; // a chosen view of a play not read yet shows no entry
    m_view->setCurrentIndex(selected);
    m_view->setEnabled(!views.presets.empty());

    QString support;
    bool error = false;
    // An id that is not in the list counts as missing only once the views are ready, as before
    // that the list may simply not be filled. The lambda may dereference presetId because the test
    // in front of it has already found one.
    const bool missing = m_draft.presetId && views.ready
        && std::none_of(views.presets.begin(), views.presets.end(),
            [this](const VisibilityPreset& p) { return p.id() == *m_draft.presetId; });
    if (missing) {
        support = planText(u"training.itemViewMissing");
        error = true;
    } else if (!views.ready) {
        support = planText(u"training.decrypting");
    } else if (views.presets.empty()) {
        support = planText(u"training.itemViewNonePresent");
    }
    const ColorScheme& scheme = currentTheme().scheme;
    m_viewSupport->setFullText(support);
    // Hidden when there is nothing to say, so that an empty line takes no room in the form.
    m_viewSupport->setVisible(!support.isEmpty());
    m_viewSupport->setStyleSheet(
        QStringLiteral("color: %1;").arg((error ? scheme.error : scheme.onSurfaceVariant).name()));
}

QLabel* PlanStepSheet::viewSupport() const
{
    // Defined here and not in the header, where LinesLabel is only declared and its conversion to
    // QLabel is not yet known.
    return m_viewSupport;
}

void PlanStepSheet::showPlay(const QString& heading, const PlanStepViews& views)
{
    m_options.heading = heading;
    m_heading->setFullText(heading);
    // A sheet opened without views has no view box to fill. Equal views are skipped so that the
    // box is not rebuilt for nothing, perhaps while the user has it open.
    if (!m_options.views || *m_options.views == views)
        return;
    m_options.views = views;
    // Selects again from the draft, so a preset picked before the new views came is kept.
    showViews();
}

Task<std::optional<PlanStepSheet::Result>> PlanStepSheet::open(QWidget* context, Options options)
{
    return present(context, new PlanStepSheet(std::move(options)));
}

Task<std::optional<PlanStepSheet::Result>> PlanStepSheet::present(
    QWidget* context, PlanStepSheet* sheet)
{
    const std::any result = co_await showAppSheet(context, sheet);
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, so a dismissed sheet ends as nullopt.
    if (const auto* done = std::any_cast<Result>(&result))
        co_return *done;
    co_return std::nullopt;
}

} // namespace velmora
