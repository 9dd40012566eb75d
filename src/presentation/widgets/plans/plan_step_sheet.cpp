#include "presentation/widgets/plans/plan_step_sheet.h"

#include "domain/planning/plan_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include "core/text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include <any>
#include <cmath>

namespace velmora {

namespace {

QFont scaled(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

int64_t PlanStepSheet::ceilingMinutes(int64_t minutes)
{
    return minutes <= 30 ? 30 : (minutes + 4) / 5 * 5;
}

PlanStepSheet::PlanStepSheet(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_draft(m_options.step)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(10);
    m_heading = plainLabel(m_options.heading, this);
    m_heading->setFont(scaled(m_heading->font(), 1.3, true));
    m_heading->setWordWrap(true);
    m_heading->setMaximumHeight(m_heading->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("plan-step-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("plan-step-form"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         " #plan-step-form { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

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
        QObject::connect(m_view, &QComboBox::activated, this, [this](int index) {
            const QString id = m_view->itemData(index).toString();
            m_draft = m_draft.withPreset(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
        rows->addWidget(m_view);
        m_viewSupport = plainLabel(QString(), box);
        m_viewSupport->setWordWrap(true);
        showViews();
        rows->addWidget(m_viewSupport);
        fields->addWidget(field(PlanStepField::view, box));
    }

    {
        auto* box = new QWidget(form);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->addWidget(plainLabel(planText(u"training.itemNotesLabel"), box));
        m_notes = new QTextEdit(box);
        m_notes->setAcceptRichText(false);
        m_notes->setPlainText(m_options.step.notes);
        m_notes->setPlaceholderText(planText(u"training.itemNotesHint"));
        m_notes->setAccessibleName(planText(u"training.itemNotesLabel"));
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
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
        showDuration();
    }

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
        QObject::connect(duplicate, &QPushButton::clicked, this, [this] { close(true); });
        buttons->addWidget(duplicate, 1);
    }
    auto* done = new QPushButton(planText(u"general.done"), this);
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, this, [this] { close(false); });
    buttons->addWidget(done, 1);
    column->addLayout(buttons);
}

QWidget* PlanStepSheet::field(PlanStepField which, QWidget* content)
{
    if (m_options.focus != which)
        return content;
    // The highlighted field sits on a faint rounded panel of the primary colour.
    auto* spot = new QFrame;
    spot->setObjectName(QStringLiteral("plan-step-spot"));
    QColor fill = currentTheme().scheme.primary;
    fill.setAlphaF(0.12);
    spot->setStyleSheet(QStringLiteral("#plan-step-spot { background: rgba(%1, %2, %3, %4);"
                                       " border-radius: 8px; }")
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alphaF()));
    auto* inner = new QVBoxLayout(spot);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(content);
    m_spot = spot;
    return spot;
}

void PlanStepSheet::showDuration()
{
    const int64_t ceiling = ceilingMinutes(m_draft.minutes);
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
    PlanStep out = m_draft;
    out.title = m_title ? trimText(m_title->text()) : trimText(m_options.step.title);
    out.notes = trimText(m_notes->toPlainText());
    return out;
}

void PlanStepSheet::close(bool duplicate)
{
    popModalOf(this, std::any(Result { duplicate, result() }));
}

void PlanStepSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    if (m_options.focus == PlanStepField::notes) {
        m_notes->setFocus();
    } else if (!m_options.focus && m_title && m_options.step.title.isEmpty()) {
        m_title->setFocus();
    } else if (m_spot) {
        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("plan-step-scroll")))
            scroll->ensureWidgetVisible(m_spot, 0, scroll->viewport()->height() / 2);
    }
}

void PlanStepSheet::showViews()
{
    const PlanStepViews& views = *m_options.views;
    m_view->clear();
    m_view->addItem(planText(u"training.itemViewDefault"), QString());
    for (const VisibilityPreset& preset : views.presets)
        m_view->addItem(preset.name(), preset.id());
    const PlanStepView shown = PlanStepView::of(m_draft, views);
    int selected = 0;
    if (shown.kind == PlanStepView::Kind::preset && m_draft.presetId)
        selected = m_view->findData(*m_draft.presetId);
    else if (m_draft.presetId && !views.ready)
        selected = -1; // a chosen view of a play not read yet shows no entry
    m_view->setCurrentIndex(selected);
    m_view->setEnabled(!views.presets.empty());

    QString support;
    bool error = false;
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
    m_viewSupport->setText(support);
    m_viewSupport->setVisible(!support.isEmpty());
    m_viewSupport->setStyleSheet(
        QStringLiteral("color: %1;").arg((error ? scheme.error : scheme.onSurfaceVariant).name()));
}

void PlanStepSheet::showPlay(const QString& heading, const PlanStepViews& views)
{
    m_options.heading = heading;
    m_heading->setText(heading);
    if (!m_options.views || *m_options.views == views)
        return;
    m_options.views = views;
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
    if (const auto* done = std::any_cast<Result>(&result))
        co_return *done;
    co_return std::nullopt;
}

} // namespace velmora
