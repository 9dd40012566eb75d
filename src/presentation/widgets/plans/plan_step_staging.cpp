#include "presentation/widgets/plans/plan_step_staging.h"

#include "domain/planning/plan_labels.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace velmora {

namespace {

constexpr char32_t kEye = 0xE8F4;
constexpr char32_t kError = 0xE000;
constexpr char32_t kTimer = 0xE425;
constexpr char32_t kBars = 0xE202;
constexpr char32_t kNote = 0xE06F;
constexpr char32_t kAdd = 0xE145;

QString fieldValueText(const QString& field, const QString& value)
{
    return i18n::t()[u"training.itemFieldValue"](
        { { QStringLiteral("field"), i18n::TextArg(field) },
            { QStringLiteral("value"), i18n::TextArg(value) } });
}

QIcon glyph(char32_t codePoint, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 16, 16), codePoint, colour, 14);
    return QIcon(pixmap);
}

QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

PlanStepStaging::PlanStepStaging(const PlanStep& step, bool showDifficulty,
    const std::optional<PlanStepViews>& views, std::function<void(PlanStepField)> onEdit,
    QWidget* parent)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString viewLabel = planText(u"training.itemViewLabel");
    const PlanStepView view = PlanStepView::of(step, views);
    switch (view.kind) {
    case PlanStepView::Kind::hidden:
        break;
    case PlanStepView::Kind::missing:
        addPill(PlanStepField::view, kError, viewLabel, planText(u"training.itemViewMissingShort"),
            Tone::error, false);
        break;
    case PlanStepView::Kind::preset:
        addPill(PlanStepField::view, kEye, viewLabel, view.presetName, Tone::accent, false);
        break;
    case PlanStepView::Kind::defaultView:
        addPill(PlanStepField::view, kEye, viewLabel, planText(u"training.itemViewDefault"),
            Tone::plain, false);
        break;
    }
    addPill(PlanStepField::duration, kTimer, planText(u"training.itemDurationLabel"),
        planMinutesText(step.minutes), Tone::plain, false);
    if (showDifficulty)
        addPill(PlanStepField::difficulty, kBars, planText(u"training.itemDifficultyLabel"),
            difficultyLabel(step.difficulty), Tone::plain, false);
    const QString notesLabel = planText(u"training.itemNotesLabel");
    if (step.notes.isEmpty())
        addPill(PlanStepField::notes, kAdd, notesLabel, planText(u"training.itemNoteAdd"),
            Tone::invite, false);
    else
        addPill(PlanStepField::notes, kNote, notesLabel, step.notes, Tone::plain, true);
    row->addStretch(1);
}

void PlanStepStaging::addPill(PlanStepField field, char32_t icon, const QString& label,
    const QString& value, Tone tone, bool italic)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QColor foreground = scheme.onSurfaceVariant;
    QString fill = scheme.surfaceContainerHighest.name(QColor::HexArgb);
    QString outline = QStringLiteral("none");
    switch (tone) {
    case Tone::plain:
        break;
    case Tone::accent:
        foreground = scheme.primary;
        fill = faded(scheme.primary, 0.10).name(QColor::HexArgb);
        break;
    case Tone::error:
        foreground = scheme.error;
        fill = faded(scheme.error, 0.10).name(QColor::HexArgb);
        break;
    case Tone::invite:
        foreground = scheme.primary;
        fill = QStringLiteral("transparent");
        outline = QStringLiteral("1px solid ") + faded(scheme.primary, 0.5).name(QColor::HexArgb);
        break;
    }
    // The value is set as plain button text: notes and preset names never read as markup.
    auto* pill = new QPushButton(glyph(icon, foreground), value, this);
    pill->setAccessibleName(fieldValueText(label, value));
    pill->setToolTip(label);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3;"
                                       " border-radius: 12px; padding: 2px 10px; %4 }")
                            .arg(foreground.name(), fill, outline,
                                italic ? QStringLiteral("font-style: italic;") : QString()));
    QObject::connect(pill, &QPushButton::clicked, this, [this, field] {
        if (m_onEdit)
            m_onEdit(field);
    });
    layout()->addWidget(pill);
    m_pills.push_back({ field, tone, pill });
}

} // namespace velmora
