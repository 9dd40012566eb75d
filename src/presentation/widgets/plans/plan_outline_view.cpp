/*
 * Builds the read-only widgets of a plan outline. outlineViews goes through the blocks once,
 * numbering the steps as it goes: steps of plain blocks become widgets of their own, while any
 * other block is gathered in a column under a PlanSectionHeading and put in a frame. A heading
 * embeds a PlanSidesView when its block has sides, and that view fills a wrapping row with one box
 * per side. Headings and free step cards take their content once, in the constructor; the sides
 * view replaces its boxes on each rebuild.
 */
#include "presentation/widgets/plans/plan_outline_view.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/team_members.h"
#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_step.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/planner/plan_detail_parts.h"
#include "presentation/widgets/plans/bib_swatch.h"

#include "core/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The theme colour is read when the label is built, so a label keeps that colour until it is
// replaced; the painted parts in this code read the theme at each paint instead.
QLabel* accentLabel(const QString& text, bool bold, QWidget* parent = nullptr)
{
    auto* label = plainLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentTheme().accentText());
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// One side: swatch, label and "You" on the first line, the names under it.
class SideBox : public QWidget {
public:
    SideBox(const PlanSide& side, bool isYours, const QStringList& names, QWidget* parent)
        : QWidget(parent)
        , m_yours(isYours)
    {
        // WrapRow reads these limits when it places the box: the minimum holds even in a narrower
        // row, and the maximum makes long names wrap instead of stretching the box.
        setMinimumWidth(140);
        setMaximumWidth(320);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(4);
        auto* line = new QHBoxLayout();
        line->setSpacing(6);
        line->addWidget(
            new BibSwatch(BibColourLabel::color(PlanSideLabel::bibColour(side)), 14, this));
        auto* label = plainLabel(PlanSideLabel::label(side), this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        line->addWidget(label);
        if (isYours)
            line->addWidget(accentLabel(planText(u"training.outline.you"), false, this));
        line->addStretch(1);
        column->addLayout(line);
        // A side without names gets no second line, so its box is only as tall as its label line.
        if (!names.isEmpty()) {
            auto* members = plainLabel(names.join(QStringLiteral(", ")), this);
            members->setWordWrap(true);
            column->addWidget(members);
        }
        setAccessibleName(PlanSideLabel::label(side));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_yours ? 1.5 : 1.0;
        // A stroke is centred on its path, so the box is inset by half the pen width, 0.75 for
        // your own side and 0.5 for the others; otherwise the outer half would be clipped at the
        // widget's edge.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QColor fill = m_yours ? scheme.primary : scheme.surfaceContainerHigh;
        // Only the copied fill colour is made translucent; the border below takes the primary
        // colour from the scheme again, at full strength.
        if (m_yours)
            fill.setAlphaF(0.14);
        painter.setBrush(fill);
        painter.setPen(QPen(m_yours ? scheme.primary : scheme.outlineVariant, width));
        painter.drawRoundedRect(box, 10, 10);
    }

private:
    bool m_yours;
};

// Lays its children out in rows, wrapping when a row is full.
class WrapRow : public QWidget {
public:
    explicit WrapRow(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    // The list holds plain pointers and only clear() takes them out, so a child must not be
    // deleted elsewhere while it is listed here.
    void add(QWidget* child)
    {
        child->setParent(this);
        m_children.push_back(child);
        updateGeometry();
    }
    // Deletes the children at once rather than on the next event loop turn, so no pointer to one
    // may be used after this call.
    void clear()
    {
        qDeleteAll(m_children);
        m_children.clear();
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return { 320, place(640, false) }; }
    QSize minimumSizeHint() const override { return { 140, place(140, false) }; }

protected:
    // The one place where children are moved; the size queries above run the same calculation
    // without applying it.
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Walks the children left to right and returns the height they need at this width. Measuring
    // and placing share this code so that the height reported to the parent layout matches the
    // rows drawn. Without children the result is 0, and no gap is added after the last row.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, rowHeight = 0;
        for (QWidget* child : m_children) {
            QSize size = child->sizeHint()
                             .expandedTo(child->minimumSize())
                             .boundedTo(child->maximumSize());
            // Narrows a child to the row but never below its own minimum: a child wanting 300 gets
            // 200 in a row of 200, and 140 in a row of 100 when its minimum is 140, sticking out
            // on the right.
            size.setWidth(std::min(size.width(), std::max(width, child->minimumWidth())));
            // Asked after the width is settled, since wrapped names need more lines in a narrower
            // box.
            if (child->hasHeightForWidth())
                size.setHeight(child->heightForWidth(size.width()));
            // The test on x keeps the first child of a row in place however wide it is, so no
            // empty row arises. With children 200 wide in a row of 410, the second ends at 408 and
            // fits; the third would end at 616 and starts a new row, 8 below the tallest child of
            // the first.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (apply)
                child->setGeometry(x, y, size.width(), size.height());
            x += size.width() + kGap;
            rowHeight = std::max(rowHeight, size.height());
        }
        return y + rowHeight;
    }
    static constexpr int kGap = 8;
    std::vector<QWidget*> m_children;
};

QWidget* iconRow(char32_t icon, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* glyph = new IconLabel(icon, 16, row);
    glyph->setColor(currentTheme().scheme.onSurfaceVariant);
    layout->addWidget(glyph);
    layout->addWidget(plainLabel(text, row));
    layout->addStretch(1);
    return row;
}

} // namespace

QString planMinutesText(int64_t minutes)
{
    return i18n::t()[u"training.nMin"]({ { QStringLiteral("n"), i18n::TextArg(minutes) } });
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    // QLabel's default format guesses from the text whether it is markup; with plain text a typed
    // "<b>" shows as those three characters.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

PlanSidesView::PlanSidesView(
    state::ProviderContainer& container, std::vector<PlanSide> sides, QWidget* parent)
    : HolderWidget(container, parent)
    , m_sides(std::move(sides))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must exist before the first rebuild, which looks the row up among the direct children and
    // uses it without a null check.
    layout->addWidget(new WrapRow(this));
    rebuildNow();
}

void PlanSidesView::rebuild()
{
    // The watches are taken again below on every run, so the earlier ones are dropped first.
    clearWatches();
    const auto userId = watch(currentUserIdProvider);
    const auto yours = sideOf(m_sides, userId);
    auto* row = findChild<WrapRow*>(QString(), Qt::FindDirectChildrenOnly);
    row->clear();
    m_yours = -1;
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        const PlanSide& side = m_sides[i];
        // Sides are matched by id. Should two sides share the viewer's id, both boxes are marked
        // while m_yours keeps the first index.
        const bool isYours = yours && yours->id() == side.id();
        if (isYours && m_yours < 0)
            m_yours = int(i);
        // Members come first, by their watched labels, then the guests, whose names are stored in
        // the side itself and need no watch.
        QStringList names;
        for (const QString& id : side.memberIds())
            names.push_back(watch(memberDisplayLabelProvider(std::optional<QString>(id))));
        names.append(side.guests());
        auto* box = new SideBox(side, isYours, names, row);
        row->add(box);
        // A child added to a parent that is already on screen stays hidden until shown, which is
        // the case on later rebuilds.
        box->show();
    }
    row->updateGeometry();
    updateGeometry();
}

PlanSectionHeading::PlanSectionHeading(state::ProviderContainer& container, const PlanBlock& block,
    int64_t minutes, std::function<void()> onAdjustSides, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    // Title, minutes and the same-time mark run on as far as there is room, then go on below:
    // a narrow column never widens sideways for them.
    auto* lineHolder = new QWidget(this);
    auto* line = new WrapLayout(lineHolder, 8, 4);
    line->setCentredOnLines(true);
    // Trimming serves only the test: a title of spaces counts as untitled, while a real title is
    // shown exactly as stored. The note below is treated the same way.
    const QString title = trimText(block.title()).isEmpty()
        ? planText(u"training.outline.untitledSection")
        : block.title();
    auto* titleLabel = new ElidedTitle(title, lineHolder);
    titleLabel->setObjectName(QStringLiteral("plan-heading-title"));
    QPalette accent = titleLabel->palette();
    accent.setColor(QPalette::WindowText, currentTheme().accentText());
    titleLabel->setPalette(accent);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    line->addWidget(titleLabel);
    // A block whose minutes add up to 0 shows no time at all rather than "0 min".
    if (minutes > 0)
        line->addWidget(plainLabel(planMinutesText(minutes), lineHolder));
    if (block.simultaneous()) {
        // The icon and its words go on together.
        auto* tag = new QWidget(lineHolder);
        tag->setObjectName(QStringLiteral("plan-heading-same-time"));
        auto* tagLine = new QHBoxLayout(tag);
        tagLine->setContentsMargins(0, 0, 0, 0);
        tagLine->setSpacing(8);
        auto* split = new IconLabel(ShellIcons::callSplit, 16, tag);
        split->setColor(currentTheme().accentText());
        tagLine->addWidget(split);
        tagLine->addWidget(accentLabel(planText(u"training.outline.atTheSameTime"), false, tag));
        line->addWidget(tag);
    }
    column->addWidget(lineHolder);
    if (!trimText(block.note()).isEmpty()) {
        auto* note = plainLabel(block.note(), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    if (!block.sides().empty())
        column->addWidget(new PlanSidesView(container, block.sides(), this));
    // An empty callback means no button, and adjustButton() then returns null.
    if (onAdjustSides && !block.sides().empty()) {
        // One text button: the groups icon is part of what a press reaches.
        m_adjust = new QPushButton(iconOfGlyph(ShellIcons::groups, currentTheme().accentText(), 18),
            planText(u"training.outline.adjustSides"), this);
        m_adjust->setProperty("buttonKind", QStringLiteral("text"));
        m_adjust->setCursor(Qt::PointingHandCursor);
        // The callback is captured by value because the constructor's parameter is gone by the
        // time of a click; with the heading as context, the connection ends when the heading is
        // destroyed.
        QObject::connect(
            m_adjust, &QPushButton::clicked, this, [onAdjustSides] { onAdjustSides(); });
        auto* row = new QHBoxLayout();
        row->addWidget(m_adjust);
        row->addStretch(1);
        column->addLayout(row);
    }
}

PlanFreeStepCard::PlanFreeStepCard(const PlanFreeStep& step, int position, QWidget* parent)
    : QWidget(parent)
    , m_position(position)
{
    auto* column = new QVBoxLayout(this);
    // The position's circle is painted in the left margin, beside every line of the card.
    column->setContentsMargins(50, 10, 12, 10);
    column->setSpacing(6);
    auto* line = new QHBoxLayout();
    auto* label = plainLabel(PlanFreeStepX::label(step), this);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    column->addLayout(line);
    column->addWidget(iconRow(ShellIcons::timer, planMinutesText(step.minutes()), this));
    if (!step.notes().isEmpty()) {
        QLabel* notes = planDetailNotes(step.notes(), this);
        notes->setObjectName(QStringLiteral("plan-free-step-notes"));
        column->addWidget(notes);
    }
    setAccessibleName(PlanFreeStepX::label(step));
}

void PlanFreeStepCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels are left free above and below, so cards stacked without spacing still show a gap
    // between them.
    const QRectF ground = QRectF(rect()).adjusted(0, 2, 0, -2);
    // The plain borderless card is drawn only when paintContrastCard returns false; the number's
    // circle follows in both cases.
    if (!paintContrastCard(painter, ground, scheme.surfaceContainerHigh, 12)) {
        painter.setBrush(scheme.surfaceContainerHigh);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(ground, 12, 12);
    }
    // Spans 12.5 to 39.5 across, inside the left margin of 50. The half-pixel offsets let the one
    // pixel wide outline fall on whole pixels.
    const QRectF circle(12.5, 10.5, 27, 27);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(scheme.outline, 1));
    painter.drawEllipse(circle);
    painter.setPen(scheme.onSurface);
    painter.drawText(circle, Qt::AlignCenter, QString::number(m_position));
}

namespace plan_view_internal {

std::vector<QWidget*> outlineViews(state::ProviderContainer& container,
    std::vector<ViewBlock> blocks, const std::function<void(const PlanBlock&)>& onAdjustSides)
{
    std::vector<QWidget*> out;
    // Shared by all blocks through the lambda below and raised before use, so numbering starts at
    // 1 and never restarts: a plain block of two steps and a framed one of three give 1, 2 and
    // then 3, 4, 5. Headings take no number, and views must be made in display order.
    int position = 0;
    auto stepView = [&](const auto& step) -> QWidget* {
        ++position;
        // Each pair carries either a free step or a card builder. The builder is called unchecked,
        // so a pair without a free step must have one.
        if (step.second)
            return new PlanFreeStepCard(*step.second, position);
        return step.first(position);
    };
    for (const auto& vb : blocks) {
        if (vb.plain) {
            for (const auto& step : vb.steps)
                out.push_back(stepView(step));
            continue;
        }
        // Made without a parent; the heading and step views become its children through the
        // layout, and the column is then handed to the frame.
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        std::function<void()> adjust;
        // Without a callback adjust stays empty, which tells the heading to leave out its button.
        // The block is copied into the lambda because the blocks passed in are gone once this
        // function returns, long before a click.
        if (onAdjustSides)
            adjust = [onAdjustSides, block = vb.block] { onAdjustSides(block); };
        layout->addWidget(new PlanSectionHeading(container, vb.block, vb.minutes, adjust, column));
        for (const auto& step : vb.steps)
            layout->addWidget(stepView(step));
        out.push_back(new PlanSectionFrame(FramePart::whole, column));
    }
    return out;
}

} // namespace plan_view_internal

} // namespace velmora
