/*
 * Builds a wrapping strip of buttons from one step and reports a click on any of them as the field
 * to edit. The constructor decides which pills a step gets and in what tone; addPill() turns the
 * tone into colours, makes the button and connects it. Step, theme and ground are read once during
 * construction, so a change in them needs a new strip. Each pill keeps its whole value, cuts what
 * it shows to its width and paints from a cached picture.
 */
#include "presentation/widgets/plans/plan_step_staging.h"

#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/wrap_layout.h"

#include "domain/planning/plan_labels.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr char32_t kBars = 0xE202;
constexpr char32_t kNote = 0xE06F;

QString fieldValueText(const QString& field, const QString& value)
{
    // Field and value go in by name, so each translation can put them in its own order.
    return i18n::t()[u"training.itemFieldValue"](
        { { QStringLiteral("field"), i18n::TextArg(field) },
            { QStringLiteral("value"), i18n::TextArg(value) } });
}

// Paints a 14 px glyph into a 16 px square. The colour is fixed in the pixels, so a pill in
// another colour needs another icon.
QIcon stagingIcon(char32_t codePoint, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 16, 16), codePoint, colour, 14);
    return QIcon(pixmap);
}

QColor withOpacityOf(QColor colour, double opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

// A pill of one line: its value, line breaks read as spaces, is cut with an ellipsis to the
// width it is given; it asks for the width of its whole value, whatever it shows now.
class StagingPill final : public QPushButton {
public:
    // m_value keeps the whole value because text() may later hold the cut one.
    StagingPill(const QIcon& icon, const QString& value, QWidget* parent)
        : QPushButton(icon, oneLine(value), parent)
        , m_value(oneLine(value))
    {
        // Narrower than its value where the line is: down to an ellipsis.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        QSize hint = QPushButton::sizeHint();
        // Swaps the width of the shown text for that of the whole value: a hint of 60 with 30 of
        // shown text and a value of 200 gives 230. Without this a cut pill would ask for its cut
        // width and never grow back when room returns.
        hint.rwidth() += advance(m_value) - advance(text());
        return hint;
    }
    QSize minimumSizeHint() const override
    {
        QSize least = sizeHint();
        // The smaller of the two, since a very short value can be narrower than the ellipsis.
        least.setWidth(std::min(least.width(), chrome() + advance(QStringLiteral("…"))));
        return least;
    }

protected:
    // Drawn once into a picture and shown from it while nothing it shows changed: a strip under
    // every step of a long plan is otherwise matched against its style sheet and drawn anew with
    // every frame of the list (a moved row repaints the rows around it).
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const qreal ratio = devicePixelRatioF();
        // The key has to name everything the picture depends on; hover, press and focus come in
        // through the state. Whatever else starts to affect the look must be added, or the pill
        // goes on showing an old picture.
        const PictureKey key { option.state, option.text, size(), ratio, option.palette.cacheKey(),
            font().key(), option.icon.cacheKey() };
        if (m_picture.isNull() || !(key == m_pictureKey)) {
            // Sized in device pixels and then given the ratio, so drawing still uses widget
            // coordinates: 100 by 24 at a ratio of 1.5 is a picture of 150 by 36.
            m_picture = QPixmap(size() * ratio);
            m_picture.setDevicePixelRatio(ratio);
            // A new pixmap starts with undefined content, and the rounded corners are not painted
            // over.
            m_picture.fill(Qt::transparent);
            // As a painter opened on the button starts: its font and foreground.
            QPainter painter(&m_picture);
            painter.setFont(font());
            painter.setPen(QPen(palette().brush(foregroundRole()), 1));
            style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
            m_pictureKey = key;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        // A pill 100 wide that needs 40 for icon, padding and frame leaves 60 for the text. The
        // cut starts from m_value each time, so a wider pill gets its words back.
        const QString shown = width() >= sizeHint().width()
            ? m_value
            : fontMetrics().elidedText(m_value, Qt::ElideRight, std::max(0, width() - chrome()));
        // Setting a text asks for a new layout, so it is done only on a real change. The size hint
        // does not depend on the shown text, so the layout settles.
        if (shown != text())
            setText(shown);
    }

private:
    int advance(const QString& text) const { return fontMetrics().horizontalAdvance(text); }
    // What the pill takes besides its text: icon, padding and frame.
    int chrome() const { return QPushButton::sizeHint().width() - advance(text()); }

    struct PictureKey {
        QStyle::State state;
        QString text;
        QSize size;
        qreal ratio = 0;
        qint64 palette = 0;
        QString font;
        qint64 icon = 0;
        bool operator==(const PictureKey&) const = default;
    };

    QString m_value;
    QPixmap m_picture;
    PictureKey m_pictureKey {};
};

} // namespace

PlanStepStaging::PlanStepStaging(const PlanStep& step, bool showDifficulty,
    const std::optional<PlanStepViews>& views, std::function<void(PlanStepField)> onEdit,
    QWidget* parent, std::optional<QColor> ground)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
    , m_ground(ground.value_or(currentTheme().scaffoldBackground))
{
    // Comes before the first pill, because addPill() adds to layout(). The order of the calls
    // below is the order of the pills on screen.
    new WrapLayout(this, 6, 4);
    const QString viewLabel = planText(u"training.itemViewLabel");
    const PlanStepView view = PlanStepView::of(step, views);
    // A hidden view adds no pill at all, while a missing one is still shown, as an error that can
    // be clicked to choose again.
    switch (view.kind) {
    case PlanStepView::Kind::hidden:
        break;
    case PlanStepView::Kind::missing:
        addPill(PlanStepField::view, ShellIcons::error, viewLabel,
            planText(u"training.itemViewMissingShort"), Tone::error, false);
        break;
    case PlanStepView::Kind::preset:
        addPill(PlanStepField::view, ShellIcons::visibility, viewLabel, view.presetName,
            Tone::accent, false);
        break;
    case PlanStepView::Kind::defaultView:
        addPill(PlanStepField::view, ShellIcons::visibility, viewLabel,
            planText(u"training.itemViewDefault"), Tone::plain, false);
        break;
    }
    addPill(PlanStepField::duration, ShellIcons::timer, planText(u"training.itemDurationLabel"),
        planMinutesText(step.minutes), Tone::plain, false);
    if (showDifficulty)
        addPill(PlanStepField::difficulty, kBars, planText(u"training.itemDifficultyLabel"),
            difficultyLabel(step.difficulty), Tone::plain, false);
    const QString notesLabel = planText(u"training.itemNotesLabel");
    // Without notes the pill invites the user to add one. Otherwise it gets the whole text in
    // italics and cuts it itself.
    if (step.notes.isEmpty())
        addPill(PlanStepField::notes, ShellIcons::add, notesLabel,
            planText(u"training.itemNoteAdd"), Tone::invite, false);
    else
        addPill(PlanStepField::notes, kNote, notesLabel, step.notes, Tone::plain, true);
}

void PlanStepStaging::addPill(PlanStepField field, char32_t icon, const QString& label,
    const QString& value, Tone tone, bool italic)
{
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    QColor foreground = scheme.onSurfaceVariant;
    QString fill;
    QString outline = QStringLiteral("none");
    switch (tone) {
    case Tone::plain: {
        // The container is worked out against m_ground, so a plain pill on a tinted row gets other
        // colours than one on the page. An outline is drawn only when the container brings one.
        const ContainerColours plain = Tones::containerOn(scheme.onSurfaceVariant, m_ground);
        foreground = plain.ink;
        fill = plain.fill.name(QColor::HexArgb);
        if (plain.outline)
            outline = QStringLiteral("1px solid ") + plain.outline->name();
        break;
    }
    case Tone::accent:
        // The ink is chosen for a tint of 0.10, so this number and the opacity of the fill below
        // must change together. The fill is written as HexArgb because the default name() drops
        // the alpha.
        foreground = theme.readableInkOnTint(scheme.primary, 0.10);
        fill = withOpacityOf(scheme.primary, 0.10).name(QColor::HexArgb);
        break;
    case Tone::error:
        foreground = theme.readableInkOnTint(scheme.error, 0.10);
        fill = withOpacityOf(scheme.error, 0.10).name(QColor::HexArgb);
        break;
    case Tone::invite:
        foreground = theme.accentText();
        fill = QStringLiteral("transparent");
        outline = QStringLiteral("1px solid ")
            + withOpacityOf(scheme.primary, 0.5).name(QColor::HexArgb);
        break;
    }
    // The value is set as plain button text: notes and preset names never read as markup.
    auto* pill = new StagingPill(stagingIcon(icon, foreground), value, this);
    // Uses the whole value, so a screen reader gets all of it even when the pill shows a cut one.
    pill->setAccessibleName(fieldValueText(label, value));
    pill->setToolTip(label);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3;"
                                       " border-radius: 12px; padding: 2px 10px; %4 }")
                            .arg(foreground.name(), fill, outline,
                                italic ? QStringLiteral("font-style: italic;") : QString()));
    // The field is copied into the lambda. With no callback given, a click does nothing.
    QObject::connect(pill, &QPushButton::clicked, this, [this, field] {
        if (m_onEdit)
            m_onEdit(field);
    });
    layout()->addWidget(pill);
    // The strip owns the buttons as their parent; this list only points to them.
    m_pills.push_back({ field, tone, pill });
}

} // namespace velmora
