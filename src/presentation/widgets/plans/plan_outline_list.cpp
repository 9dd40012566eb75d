#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/widgets/foundation/one_line_label.h"

#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/subscription.h"
#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_step.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/plans/bib_swatch.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_step_staging.h"

#include "core/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

constexpr char32_t kDragIndicator = 0xE945;
constexpr char32_t kViewAgenda = 0xE8E9;

QString stepCountText(int n)
{
    return i18n::t()[u"training.outline.stepCount"]({ { QStringLiteral("n"), i18n::TextArg(n) } });
}

void colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

std::optional<PlanHeaderAction> headerActionNamed(const QString& id)
{
    const std::pair<const char*, PlanHeaderAction> names[]
        = { { "addStrategies", PlanHeaderAction::addStrategies },
              { "addFreeStep", PlanHeaderAction::addFreeStep }, { "edit", PlanHeaderAction::edit },
              { "remove", PlanHeaderAction::remove } };
    for (const auto& [name, action] : names) {
        if (id == QLatin1String(name))
            return action;
    }
    return std::nullopt;
}

// Holds a layout still while many of its widgets are shown, hidden or resized: each change would
// otherwise lay all rows out at once (a fold of 300 rows laid them out 300 times). One pass
// follows.
class LayoutHeld {
public:
    explicit LayoutHeld(QLayout* layout)
        : m_layout(layout)
        , m_was(layout->isEnabled())
    {
        m_layout->setEnabled(false);
    }
    ~LayoutHeld()
    {
        m_layout->setEnabled(m_was);
        m_layout->invalidate();
    }
    LayoutHeld(const LayoutHeld&) = delete;
    LayoutHeld& operator=(const LayoutHeld&) = delete;

private:
    QLayout* m_layout;
    bool m_was;
};

// A row's place in the list's column. Folded away it asks for no height, with the widths it
// asked for when it folded: the row's own measured sizes stay as they were, so the fold and the
// unfold measure no row again (the frame closes around its view without telling the column).
class ListRowItem final : public QWidgetItemV2 {
public:
    using QWidgetItemV2::QWidgetItemV2;

    // Before the row's frame folds, after it unfolds: the widths are those of the open row.
    void setFolded(bool folded)
    {
        if (folded == m_folded)
            return;
        if (folded)
            m_widths = { QWidgetItemV2::sizeHint().width(), QWidgetItemV2::minimumSize().width(),
                QWidgetItemV2::maximumSize().width() };
        m_folded = folded;
    }

    QSize sizeHint() const override
    {
        return m_folded ? QSize(m_widths.hint, 0) : QWidgetItemV2::sizeHint();
    }
    QSize minimumSize() const override
    {
        return m_folded ? QSize(m_widths.least, 0) : QWidgetItemV2::minimumSize();
    }
    QSize maximumSize() const override
    {
        return m_folded ? QSize(m_widths.most, 0) : QWidgetItemV2::maximumSize();
    }
    Qt::Orientations expandingDirections() const override
    {
        const Qt::Orientations open = QWidgetItemV2::expandingDirections();
        return m_folded ? open & ~Qt::Vertical : open;
    }
    bool hasHeightForWidth() const override
    {
        return !m_folded && QWidgetItemV2::hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        return m_folded ? -1 : QWidgetItemV2::heightForWidth(width);
    }
    // Folded away, the row closes where it stands: it shows nothing there, and moving every
    // folded row of a long plan (and back when it unfolds, most rows where they were) cost about
    // as much as the rest of the fold.
    void setGeometry(const QRect& rect) override
    {
        if (!m_folded) {
            QWidgetItemV2::setGeometry(rect);
            return;
        }
        QWidget* row = widget();
        if (row->height() != 0 || row->width() != rect.width())
            row->resize(rect.width(), 0);
    }

private:
    struct Widths {
        int hint = 0;
        int least = 0;
        int most = 0;
    };
    bool m_folded = false;
    Widths m_widths {};
};

// A header's title area: one tap target whose hints are those of what it holds, whose line
// wraps where the row runs out of room.
class HeaderTitleArea final : public QPushButton {
public:
    explicit HeaderTitleArea(QWidget* parent)
        : QPushButton(parent)
    {
        // A button keeps to its hint's width and height: this one narrows and grows in lines.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

// A header's step count while the blocks are folded, with no text while they are not (its place
// in the line then holds nothing). Kept shown: showing and hiding the counts of every header on
// each lift cost more than the rest of the fold. The size of its text is measured once, not
// again with every fold.
class FoldedCount final : public QLabel {
public:
    explicit FoldedCount(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
    }
    QSize sizeHint() const override { return measured().hint; }
    QSize minimumSizeHint() const override { return measured().least; }

protected:
    void changeEvent(QEvent* event) override
    {
        m_measured.reset();
        QLabel::changeEvent(event);
    }

private:
    struct Measured {
        QString text;
        QSize hint;
        QSize least;
    };
    const Measured& measured() const
    {
        if (!m_measured || m_measured->text != text()) {
            const QSize hint = QLabel::sizeHint();
            m_measured = Measured { text(), hint, QLabel::minimumSizeHint() };
        }
        return *m_measured;
    }
    mutable std::optional<Measured> m_measured;
};

// The place of a folded count in its line: none while it has no text. It keeps the count's
// sizes, as the line's own items do.
class FoldedCountItem final : public QWidgetItemV2 {
public:
    explicit FoldedCountItem(QLabel* count)
        : QWidgetItemV2(count)
    {
    }
    bool isEmpty() const override
    {
        return static_cast<const QLabel*>(widget())->text().isEmpty() || QWidgetItemV2::isEmpty();
    }
};

// A block's header row: title, minutes, folded step count, same-time tag, sides mark, note,
// actions and handle.
class HeaderRowView : public QWidget {
public:
    HeaderRowView(PlanOutlineList* list, const PlanBlock& block, int64_t minutes,
        std::optional<int> foldedCount, const PlanOutlineList::Callbacks& callbacks,
        QWidget* parent = nullptr)
        : QWidget(parent)
    {
        const ColorScheme& scheme = currentTheme().scheme;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(6);
        auto* titleArea = new HeaderTitleArea(this);
        titleArea->setFlat(true);
        titleArea->setCursor(Qt::PointingHandCursor);
        titleArea->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; text-align: left; }"));
        auto* inner = new QVBoxLayout(titleArea);
        inner->setContentsMargins(4, 2, 4, 2);
        inner->setSpacing(2);
        // Title, minutes, count, tag and sides run on as far as the row has room, then go on
        // below: a narrow editor never widens sideways for them. The line is the title area's
        // own (no widget of its own to lay out again on every fold); what it holds lets a press
        // through to the title area.
        auto* line = new WrapLayout(nullptr, 8, 4);
        line->setCentredOnLines(true);
        inner->addLayout(line);
        const auto addToLine = [line](QWidget* part) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(part);
        };
        const QString title = trimText(block.title()).isEmpty()
            ? planText(u"training.outline.untitledSection")
            : block.title();
        auto* titleLabel = new ElidedLabel(title, titleArea);
        titleLabel->setObjectName(QStringLiteral("plan-header-title"));
        // Inside the title area's own style sheet a palette colour and font are lost: the label's
        // own rule is what survives.
        titleLabel->setStyleSheet(
            QStringLiteral("#plan-header-title { color: %1; font-weight: bold; }")
                .arg(currentTheme().accentText().name()));
        addToLine(titleLabel);
        if (minutes > 0)
            addToLine(plainLabel(planMinutesText(minutes), titleArea));
        // Placed by the line itself, which leaves it out while it has no text.
        m_count = new FoldedCount(titleArea);
        m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_count->setGeometry(QRect());
        line->addItem(new FoldedCountItem(m_count));
        setFoldedCount(foldedCount);
        if (block.simultaneous()) {
            auto* tag = new QWidget(titleArea);
            tag->setObjectName(QStringLiteral("plan-same-time-tag"));
            auto* tagRow = new QHBoxLayout(tag);
            tagRow->setContentsMargins(6, 1, 8, 1);
            tagRow->setSpacing(4);
            // On the section's frame, which is drawn in the surface colour.
            const ContainerColours tone = Tones::containerOn(scheme.primary, scheme.surface);
            auto* split = new IconLabel(ShellIcons::callSplit, 14, tag);
            split->setColor(tone.ink);
            tagRow->addWidget(split);
            auto* text = plainLabel(planText(u"training.outline.atTheSameTime"), tag);
            colour(text, tone.ink);
            tagRow->addWidget(text);
            tag->setAttribute(Qt::WA_StyledBackground);
            tag->setStyleSheet(QStringLiteral("#plan-same-time-tag { %1 border-radius: 8px; }")
                                   .arg(Tones::containerRules(tone)));
            // A small chip: as tall as its text, not as the line.
            addToLine(tag);
        }
        if (!block.sides().empty()) {
            auto* mark = new QWidget(titleArea);
            mark->setAccessibleName(planText(u"training.outline.sides"));
            auto* markRow = new QHBoxLayout(mark);
            markRow->setContentsMargins(0, 0, 0, 0);
            markRow->setSpacing(3);
            markRow->addWidget(new IconLabel(ShellIcons::groups, 16, mark));
            for (const PlanSide& side : block.sides())
                markRow->addWidget(
                    new BibSwatch(BibColourLabel::color(PlanSideLabel::bibColour(side)), 12, mark));
            addToLine(mark);
        }
        if (!trimText(block.note()).isEmpty()) {
            auto* note = linesLabelLike(plainLabel(block.note(), titleArea), 2);
            inner->addWidget(note);
        }
        titleArea->setAccessibleName(title);
        QObject::connect(titleArea, &QPushButton::clicked, titleArea, [callbacks, block] {
            if (callbacks.onEditBlock)
                callbacks.onEditBlock(block);
        });
        row->addWidget(titleArea, 1);

        auto* actions = new ItemActionsButton(planText(u"training.outline.editSection"), this);
        actions->setCompact(true);
        actions->setHeader(title, QString());
        actions->setHeaderLeading([] {
            auto* icon = new IconLabel(kViewAgenda, 24);
            icon->setColor(currentTheme().accentText());
            return icon;
        });
        actions->setActions({
            { .id = "addStrategies",
                .icon = ShellIcons::add,
                .label = planText(u"training.outline.addStrategiesHere") },
            { .id = "addFreeStep",
                .icon = ShellIcons::flag,
                .label = planText(u"training.outline.addFreeStepHere") },
            { .id = "edit",
                .icon = ShellIcons::edit,
                .label = planText(u"training.outline.editSection") },
            { .id = "remove",
                .icon = ShellIcons::removeCircleOutline,
                .label = planText(u"training.outline.removeSection"),
                .destructive = true,
                .dividerBefore = true },
        });
        actions->onSelected([callbacks, block](const QString& id) {
            if (auto action = headerActionNamed(id); action && callbacks.onBlockAction)
                callbacks.onBlockAction(block, *action);
        });
        row->addWidget(actions);
        row->addWidget(new PlanDragHandle(list, this));
    }
    // Shows the block's number of steps while the blocks are folded.
    void setFoldedCount(std::optional<int> count)
    {
        if (count == m_shownCount)
            return;
        m_shownCount = count;
        // The text of the last count is kept: a fold showing the same number formats none.
        if (count && count != m_countOfText) {
            m_countText = stepCountText(*count);
            m_countOfText = count;
        }
        m_count->setText(count ? m_countText : QString());
        // The line leaves it out without placing it: it must show nothing where it last stood.
        if (!count)
            m_count->resize(0, 0);
    }

private:
    QLabel* m_count = nullptr;
    std::optional<int> m_shownCount {};
    std::optional<int> m_countOfText {};
    QString m_countText {};
};

// A free step's row: position, label, duration and notes pills, remove button and handle.
class FreeStepRowView : public QWidget {
public:
    FreeStepRowView(PlanOutlineList* list, int position, const PlanFreeStep& step,
        const PlanOutlineList::Callbacks& callbacks)
        : m_list(list)
        , m_position(position)
        , m_step(step)
        , m_callbacks(callbacks)
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(46, 8, 8, 8);
        row->setSpacing(6);
        auto* column = new QVBoxLayout();
        column->setSpacing(4);
        // One line cut with an ellipsis: a long title must not widen the list or the form.
        auto* title = new OneLineLabel(PlanFreeStepX::label(step), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        // The row paints its own ground (below).
        column->addWidget(new PlanStepStaging(PlanFreeStepX::step(step), false, std::nullopt,
            [this](PlanStepField field) { edit(field); }, this,
            { currentTheme().scheme.surfaceContainerHigh }));
        row->addLayout(column, 1);
        auto* remove = new QToolButton(this);
        remove->setIcon(iconOfGlyph(
            ShellIcons::removeCircleOutline, currentTheme().scheme.onSurfaceVariant, 20));
        remove->setIconSize(QSize(20, 20));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(planText(u"general.remove"));
        remove->setAccessibleName(planText(u"general.remove"));
        remove->setAutoRaise(true);
        QObject::connect(remove, &QToolButton::clicked, this, [this] {
            // Where the row is now: rows are kept across moves.
            const int index = m_list ? m_list->indexOfRow(this) : -1;
            if (index >= 0 && m_callbacks.onRemove)
                m_callbacks.onRemove(index);
        });
        row->addWidget(remove);
        row->addWidget(new PlanDragHandle(list, this));
        setAccessibleName(PlanFreeStepX::label(step));
    }
    void setPosition(int position)
    {
        if (position == m_position)
            return;
        m_position = position;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ground = QRectF(rect()).adjusted(0, 2, 0, -2);
        if (!paintContrastCard(painter, ground, scheme.surfaceContainerHigh, 12)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.surfaceContainerHigh);
            painter.drawRoundedRect(ground, 12, 12);
        }
        const QRectF circle(10.5, height() / 2.0 - 13.5, 27, 27);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.outline, 1));
        painter.drawEllipse(circle);
        painter.setPen(scheme.onSurface);
        painter.drawText(circle, Qt::AlignCenter, QString::number(m_position));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            edit(std::nullopt);
    }

private:
    void edit(std::optional<PlanStepField> field)
    {
        if (m_callbacks.onEditFreeStep)
            m_callbacks.onEditFreeStep(m_step, field);
    }
    QPointer<PlanOutlineList> m_list;
    int m_position;
    PlanFreeStep m_step;
    PlanOutlineList::Callbacks m_callbacks;
};

QWidget* emptySection(QWidget* parent)
{
    auto* label = plainLabel(planText(u"training.outline.dropStepsHere"), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(64);
    colour(label, currentTheme().scheme.onSurfaceVariant);
    return label;
}

// What floats under the pointer while a row is dragged, rising over 200 ms: a header on a raised
// card whose shadow grows along an ease-in-out curve, any other row as a picture of its own
// view on a transparent layer.
class LiftedRow final : public QWidget {
public:
    static constexpr int kShadow = 6;

    // A header: the view `buildHeader` makes on the card (its parent) is shown on it. Built in
    // place: a header moved onto the card would take on the card's style and fonts once more.
    LiftedRow(const std::function<HeaderRowView*(QWidget* card)>& buildHeader, QWidget* parent)
        : QWidget(parent)
        , m_card(true)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kShadow + 12, kShadow + 2, kShadow + 8, kShadow + 2);
        layout->addWidget(buildHeader(this));
        begin();
    }
    // Any other row: its view as it is drawn now.
    LiftedRow(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        begin();
    }
    bool isCard() const { return m_card; }
    double lift() const { return Curves::easeInOut.transform(m_rise.value()); }
    QSize sizeHint() const override
    {
        if (m_card)
            return QWidget::sizeHint();
        return m_picture.deviceIndependentSize().toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = lift();
        if (!m_card) {
            // The row as it is drawn, over the page's own ground so that the rows it passes do
            // not show through its unfilled parts.
            painter.setOpacity(0.85 + 0.15 * t);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Window));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            painter.drawPixmap(0, 0, m_picture);
            return;
        }
        const ColorScheme& scheme = currentTheme().scheme;
        const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        // The shadow: rings of fading dark around the card, as deep as the lift.
        const double depth = kShadow * t;
        painter.setPen(Qt::NoPen);
        for (int ring = int(std::ceil(depth)); ring >= 1; --ring) {
            painter.setBrush(QColor(0, 0, 0, int(28.0 * t / ring)));
            painter.drawRoundedRect(card.adjusted(-ring, -ring + depth / 3, ring, ring + depth / 3),
                12 + ring, 12 + ring);
        }
        // The lowest container tone the scheme has.
        painter.setBrush(scheme.surfaceContainer);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    void begin()
    {
        setObjectName(QStringLiteral("plan-lifted-row"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_rise.setDuration(
            ThemeContext::motion(currentTheme()).apply(Scheduler::Milliseconds { 200 }));
        m_listener = m_rise.addListener([this] { update(); });
        m_rise.forward();
    }

    bool m_card = false;
    QPixmap m_picture;
    AnimationController m_rise;
    Subscription m_listener;
};

// The line where a dragged row would land, painted in the accent colour (a style sheet above
// the list would otherwise decide its ground).
class DropLine final : public QWidget {
public:
    explicit DropLine(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("plan-drop-marker"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentTheme().scheme.primary);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

constexpr char kRowNumberName[] = "plan-row-number";

} // namespace

namespace {

// A play row's number on a disc in the accent, painted by the label: a style sheet per number
// was matched, and its rounded ground drawn through it, for every row of a long plan with each
// frame of the list.
class RowNumberDisc final : public QLabel {
public:
    RowNumberDisc(int position, int diameter, QWidget* parent)
        : QLabel(QString::number(position), parent)
    {
        const ColorScheme& scheme = currentTheme().scheme;
        m_fill = scheme.primary;
        m_ink = scheme.onPrimary;
        setObjectName(QLatin1String(kRowNumberName));
        setAlignment(Qt::AlignCenter);
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(m_ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_fill;
    QColor m_ink;
};

} // namespace

QLabel* planRowNumber(int position, int diameter, QWidget* parent)
{
    return new RowNumberDisc(position, diameter, parent);
}

PlanOutlineList::PlanOutlineList(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_spacer = new QWidget(this);
    m_spacer->setFixedHeight(0);
    m_column->addWidget(m_spacer);
    // Where the dragged row will land: a line in the accent colour between two rows.
    m_dropMarker = new DropLine(this);
    m_dropMarker->hide();
}

void PlanOutlineList::setRows(std::vector<PlanListRow> rows, QHash<QString, int64_t> blockMinutes)
{
    const std::vector<PlanListRow> old = std::exchange(m_rows, std::move(rows));
    const QHash<QString, int64_t> oldMinutes = std::exchange(m_minutes, std::move(blockMinutes));
    rebuildRows(old, oldMinutes);
}

int PlanOutlineList::indexOfRow(const QWidget* inside) const
{
    const QWidget* row = inside;
    while (row && row->parentWidget() != this)
        row = row->parentWidget();
    if (!row)
        return -1;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].data() == row)
            return int(i);
    }
    return -1;
}

QWidget* PlanOutlineList::rowWidget(const QString& key) const
{
    return m_rowContexts.value(key).data();
}

QWidget* PlanOutlineList::contentOf(int index, bool folded)
{
    const PlanListRow& row = m_rows[std::size_t(index)];
    switch (row.kind) {
    case PlanListRow::Kind::header:
        return new HeaderRowView(this, row.block, m_minutes.value(row.block.id(), 0),
            folded ? std::optional<int>(stepsOf(index)) : std::nullopt, m_callbacks);
    case PlanListRow::Kind::end: {
        if (index > 0 && m_rows[std::size_t(index - 1)].kind == PlanListRow::Kind::header)
            return emptySection(this);
        auto* none = new QWidget(this);
        none->setFixedHeight(0);
        return none;
    }
    case PlanListRow::Kind::freeStep:
        return new FreeStepRowView(
            this, m_positions[std::size_t(index)], *row.freeStep, m_callbacks);
    case PlanListRow::Kind::step:
        break;
    }
    QWidget* built = row.build ? row.build(m_positions[std::size_t(index)], index) : nullptr;
    return built ? built : new QWidget(this);
}

int PlanOutlineList::stepsOf(int header) const
{
    // The section's tail less its end row.
    int steps = 0;
    for (int i = header + 1; i < int(m_rows.size()); ++i) {
        const auto kind = m_rows[std::size_t(i)].kind;
        if (kind == PlanListRow::Kind::header || kind == PlanListRow::Kind::end)
            break;
        ++steps;
    }
    return steps;
}

bool PlanOutlineList::keeps(
    const PlanListRow& was, bool wasEmptyEnd, int64_t wasMinutes, int index) const
{
    const PlanListRow& row = m_rows[std::size_t(index)];
    if (was.kind != row.kind)
        return false;
    switch (row.kind) {
    case PlanListRow::Kind::header:
        return was.block == row.block && wasMinutes == m_minutes.value(row.block.id(), 0);
    case PlanListRow::Kind::end:
        return wasEmptyEnd
            == (index > 0 && m_rows[std::size_t(index - 1)].kind == PlanListRow::Kind::header);
    case PlanListRow::Kind::freeStep:
        return was.freeStep == row.freeStep;
    case PlanListRow::Kind::step:
        return was.stamp && was.stamp == row.stamp;
    }
    return false;
}

void PlanOutlineList::rebuildRows(
    const std::vector<PlanListRow>& old, const QHash<QString, int64_t>& oldMinutes)
{
    // Positions over the whole list, and each row's enclosing block.
    const std::vector<int> oldPositions = std::exchange(m_positions, {});
    m_positions.assign(m_rows.size(), 0);
    m_enclosing.assign(m_rows.size(), std::nullopt);
    int position = 0;
    std::optional<QString> open;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto& row = m_rows[i];
        if (row.kind == PlanListRow::Kind::header)
            open = row.block.id();
        m_enclosing[i] = open;
        if (row.kind == PlanListRow::Kind::step || row.kind == PlanListRow::Kind::freeStep)
            m_positions[i] = ++position;
        if (row.kind == PlanListRow::Kind::end)
            open.reset();
    }

    // A row that shows what it showed before keeps its view: moving rows moves views, it does
    // not build them again.
    QHash<QString, int> before;
    before.reserve(int(old.size()));
    for (int j = int(old.size()) - 1; j >= 0; --j)
        before.insert(old[std::size_t(j)].key, j);
    std::vector<bool> kept(old.size(), false);
    std::vector<QPointer<QWidget>> shownRows(m_rows.size());
    std::vector<QPointer<QWidget>> contents(m_rows.size());
    std::vector<QPointer<QWidget>> headers(m_rows.size());
    std::vector<QPointer<QLabel>> numbers(m_rows.size());
    std::vector<bool> framed(m_rows.size(), false);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const auto& row = m_rows[std::size_t(i)];
        const bool header = row.kind == PlanListRow::Kind::header;
        framed[std::size_t(i)] = m_enclosing[std::size_t(i)].has_value();
        const int j = before.value(row.key, -1);
        if (j >= 0 && !kept[std::size_t(j)] && std::size_t(j) < m_shown.size()
            && m_shown[std::size_t(j)] && m_contents[std::size_t(j)]
            && m_framed[std::size_t(j)] == framed[std::size_t(i)]
            && keeps(old[std::size_t(j)],
                j > 0 && old[std::size_t(j - 1)].kind == PlanListRow::Kind::header,
                oldMinutes.value(old[std::size_t(j)].block.id(), 0), i)) {
            QWidget* content = m_contents[std::size_t(j)].data();
            QLabel* number
                = row.kind == PlanListRow::Kind::step ? m_numbers[std::size_t(j)].data() : nullptr;
            if (row.kind != PlanListRow::Kind::step || number) {
                kept[std::size_t(j)] = true;
                // A number that stays is not set again: most rows keep theirs across a move.
                const int at = m_positions[std::size_t(i)];
                if (number
                    && (std::size_t(j) >= oldPositions.size()
                        || oldPositions[std::size_t(j)] != at))
                    number->setText(QString::number(at));
                if (row.kind == PlanListRow::Kind::freeStep)
                    static_cast<FreeStepRowView*>(content)->setPosition(at);
                if (framed[std::size_t(i)])
                    static_cast<PlanSectionFrame*>(m_shown[std::size_t(j)].data())
                        ->setPart(header                             ? FramePart::top
                                : row.kind == PlanListRow::Kind::end ? FramePart::bottom
                                                                     : FramePart::middle);
                shownRows[std::size_t(i)] = m_shown[std::size_t(j)];
                contents[std::size_t(i)] = content;
                headers[std::size_t(i)] = header ? content : nullptr;
                numbers[std::size_t(i)] = number;
                continue;
            }
        }
        QWidget* content = contentOf(i, false);
        QWidget* shown = content;
        if (framed[std::size_t(i)]) {
            const FramePart part = header            ? FramePart::top
                : row.kind == PlanListRow::Kind::end ? FramePart::bottom
                                                     : FramePart::middle;
            shown = new PlanSectionFrame(part, content, this);
        }
        shownRows[std::size_t(i)] = shown;
        contents[std::size_t(i)] = content;
        headers[std::size_t(i)] = header ? content : nullptr;
        // Looked up once: a kept row is renumbered through it.
        if (row.kind == PlanListRow::Kind::step)
            numbers[std::size_t(i)] = content->findChild<QLabel*>(QLatin1String(kRowNumberName));
    }

    placeRows(shownRows);
    m_shown = std::move(shownRows);
    m_contents = std::move(contents);
    m_headers = std::move(headers);
    m_numbers = std::move(numbers);
    m_framed = std::move(framed);
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_rowContexts.insert(m_rows[std::size_t(i)].key, m_shown[std::size_t(i)]);
    applyFolding();
}

void PlanOutlineList::placeRows(const std::vector<QPointer<QWidget>>& rows)
{
    // The column holds the rows in order, then the spacer. Only the stretch between the rows
    // that stay where they were is taken out and put back, each row with its own layout item:
    // the item keeps the row's measured sizes, so a move does not measure every row again.
    const LayoutHeld held(m_column);
    const int oldCount = m_column->count() - 1;
    const int newCount = int(rows.size());
    const auto at = [this](int k) { return m_column->itemAt(k)->widget(); };
    int head = 0;
    while (head < oldCount && head < newCount && at(head) == rows[std::size_t(head)].data())
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
        && at(oldCount - 1 - tail) == rows[std::size_t(newCount - 1 - tail)].data())
        ++tail;
    QHash<QWidget*, QLayoutItem*> taken;
    for (int k = oldCount - tail - 1; k >= head; --k) {
        QLayoutItem* item = m_column->takeAt(k);
        taken.insert(item->widget(), item);
    }
    for (int i = head; i < newCount - tail; ++i) {
        QWidget* row = rows[std::size_t(i)].data();
        if (QLayoutItem* item = taken.take(row)) {
            m_column->insertItem(i, item);
            continue;
        }
        // Taken in as the column takes any widget, then placed by an item of the list's own.
        m_column->insertWidget(i, row);
        delete m_column->takeAt(i);
        m_column->insertItem(i, new ListRowItem(row));
    }
    // Rows may go while one of their own buttons or handles is still handling its event.
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        delete it.value();
        if (QWidget* gone = it.key()) {
            gone->hide();
            gone->deleteLater();
        }
    }
}

bool PlanOutlineList::foldedAway(std::size_t index) const
{
    return m_folding && m_enclosing[index] && m_rows[index].kind != PlanListRow::Kind::header;
}

bool PlanOutlineList::rowFoldedAway(const QString& key) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key)
            return foldedAway(i);
    }
    return false;
}

void PlanOutlineList::applyFolding()
{
    const LayoutHeld held(m_column);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        QWidget* shown = m_shown[i].data();
        if (!shown || !m_enclosing[i])
            continue;
        // A row in a block stands in a frame, placed in the column by the list's own item.
        auto* frame = static_cast<PlanSectionFrame*>(shown);
        if (m_rows[i].kind == PlanListRow::Kind::header) {
            frame->setPart(m_folding ? FramePart::whole : FramePart::top);
            if (auto* view = static_cast<HeaderRowView*>(m_headers[i].data()))
                view->setFoldedCount(
                    m_folding ? std::optional<int>(stepsOf(int(i))) : std::nullopt);
            continue;
        }
        const bool folded = foldedAway(i);
        auto* item = static_cast<ListRowItem*>(m_column->itemAt(int(i)));
        if (folded)
            item->setFolded(true);
        frame->setFolded(folded);
        if (!folded)
            item->setFolded(false);
    }
    m_spacer->setFixedHeight(m_foldSpacer);
}

void PlanOutlineList::startDrag(int index)
{
    if (index < 0 || index >= int(m_rows.size())
        || m_rows[std::size_t(index)].kind == PlanListRow::Kind::end)
        return;
    m_dragFrom = index;
    const bool header = m_rows[std::size_t(index)].kind == PlanListRow::Kind::header;
    m_foldSpacer = 0;
    // The spacer takes up what folding takes away, so the list keeps its height under the drag:
    // the height its rows take at its width (its rows' heights may follow their width), which
    // the column has at hand from laying them out.
    const auto rowsHeight = [this] {
        return m_column->hasHeightForWidth() && width() > 0 ? m_column->totalHeightForWidth(width())
                                                            : m_column->totalSizeHint().height();
    };
    const int before = header ? rowsHeight() : 0;
    m_folding = header;
    applyFolding();
    if (header) {
        m_column->invalidate();
        m_foldSpacer = std::max(0, before - rowsHeight());
        m_spacer->setFixedHeight(m_foldSpacer);
        m_column->activate(); // before its frames' own requests: see finishDrag
    }
    // A header's card is built once the pointer moves, when it shows: a press that moves
    // nowhere builds none. Any other row is pictured as it is drawn now.
    if (!header) {
        QWidget* view = m_contents[std::size_t(index)].data();
        placeLifted(new LiftedRow(view ? view->grab() : QPixmap(), this));
    }
}

void PlanOutlineList::placeLifted(QWidget* lifted)
{
    // Floats over the list's rows, not in its column; shown once the pointer moves.
    m_lifted = lifted;
    m_lifted->resize(width(), m_lifted->sizeHint().height());
    m_lifted->hide();
}

QSize PlanOutlineList::sizeHint() const
{
    // The widget's hint works every row's height out at the hint's width; the rows' layouts keep
    // the heights of one width only, so each look of the enclosing scroll area at the hint laid
    // every row out twice, once at each width.
    if (width() <= 0 || !m_column->hasHeightForWidth())
        return QWidget::sizeHint();
    const QMargins margins = contentsMargins();
    return { m_column->sizeHint().width() + margins.left() + margins.right(),
        m_column->totalHeightForWidth(width()) };
}

PlanOutlineList::~PlanOutlineList()
{
    m_edgeTicker.cancel();
}

int PlanOutlineList::edgeScrollStep(int y, int height, int band, int maxStep)
{
    if (height <= 0 || band <= 0)
        return 0;
    // A viewport lower than both bands scrolls only from its outer halves.
    band = std::min(band, height / 2);
    if (band <= 0)
        return 0;
    const auto depth
        = [&](int into) { return (maxStep * std::clamp(into, 0, band) + band - 1) / band; };
    if (y < band)
        return -depth(band - y);
    if (y >= height - band)
        return depth(y - (height - band) + 1);
    return 0;
}

void PlanOutlineList::followEdge()
{
    QScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    const QWidget* viewport = area ? area->viewport() : nullptr;
    m_edgeStep = viewport && viewport->isAncestorOf(this)
        ? edgeScrollStep(mapTo(viewport, m_dragAt).y(), viewport->height())
        : 0;
    if (m_edgeStep == 0) {
        m_edgeTicker.cancel();
        return;
    }
    if (m_edgeTicker.isActive())
        return;
    QPointer<QScrollArea> held(area);
    m_edgeTicker = Scheduler::current().startTicker([this, held](Scheduler::Microseconds) {
        QScrollBar* bar = held ? held->verticalScrollBar() : nullptr;
        if (!bar || m_dragFrom < 0 || m_edgeStep == 0) {
            m_edgeTicker.cancel();
            return;
        }
        const int before = bar->value();
        bar->setValue(before + m_edgeStep);
        const int moved = bar->value() - before;
        if (moved == 0)
            return;
        // The pointer stays where it is on screen: on the list it is `moved` further along.
        dragTo(m_dragAt + QPoint(0, moved));
    });
}

void PlanOutlineList::dragTo(QPoint at)
{
    m_dragAt = at;
    if (m_dragFrom >= 0)
        followEdge();
    if (m_dragFrom < 0)
        return;
    const int y = dropLineAt(dropSlotAt(at.y()));
    if (!m_lifted && m_dragFrom < int(m_rows.size())
        && m_rows[std::size_t(m_dragFrom)].kind == PlanListRow::Kind::header) {
        const PlanListRow& row = m_rows[std::size_t(m_dragFrom)];
        const int steps = stepsOf(m_dragFrom);
        placeLifted(new LiftedRow(
            [&](QWidget* card) {
                return new HeaderRowView(
                    this, row.block, m_minutes.value(row.block.id(), 0), steps, m_callbacks, card);
            },
            this));
    }
    if (m_lifted) {
        m_lifted->move(0, at.y() - m_lifted->height() / 2);
        m_lifted->show();
        m_lifted->raise();
    }
    // Over the lifted row too: the line stays in sight under the pointer.
    m_dropMarker->setGeometry(8, y - 1, std::max(0, width() - 16), 3);
    m_dropMarker->show();
    m_dropMarker->raise();
}

int PlanOutlineList::dropLineAt(int slot) const
{
    // The top of the slot's row, or the bottom of the last row shown when the slot is the end.
    int bottom = 0;
    for (int i = 0; i < int(m_shown.size()); ++i) {
        const QWidget* w = m_shown[std::size_t(i)].data();
        if (!w || w->isHidden() || foldedAway(std::size_t(i)))
            continue;
        if (i >= slot)
            return w->geometry().top();
        bottom = w->geometry().bottom() + 1;
    }
    return bottom;
}

std::optional<int> PlanOutlineList::dropMarkerY() const
{
    if (m_dragFrom < 0 || m_dropMarker->isHidden())
        return std::nullopt;
    return m_dropMarker->geometry().top() + 1;
}

int PlanOutlineList::dropIndexAt(int y) const
{
    const int slot = dropSlotAt(y);
    return slot > m_dragFrom ? slot - 1 : slot;
}

int PlanOutlineList::dropSlotAt(int y) const
{
    // The first shown row whose middle lies below the pointer.
    int slot = int(m_rows.size());
    for (int i = 0; i < int(m_shown.size()); ++i) {
        const QWidget* w = m_shown[std::size_t(i)].data();
        if (!w || w->isHidden() || foldedAway(std::size_t(i)))
            continue;
        if (y < w->geometry().center().y()) {
            slot = i;
            break;
        }
    }
    return slot;
}

void PlanOutlineList::dropAt(QPoint at)
{
    if (m_dragFrom < 0)
        return;
    const int reported = dropIndexAt(at.y());
    finishDrag(reported == m_dragFrom ? std::nullopt : std::optional<int>(reported));
}

void PlanOutlineList::cancelDrag()
{
    if (m_dragFrom >= 0)
        finishDrag(std::nullopt);
}

void PlanOutlineList::finishDrag(std::optional<int> reported)
{
    const int from = m_dragFrom;
    m_dragFrom = -1;
    m_edgeTicker.cancel();
    m_edgeStep = 0;
    delete m_lifted;
    m_lifted = nullptr;
    m_dropMarker->hide();
    int target = reported.value_or(from);
    if (reported && m_folding) {
        // The drop beside a folded block, worked out on the rows' shapes alone.
        PlanRows<int> shapes;
        for (const auto& row : m_rows) {
            switch (row.kind) {
            case PlanListRow::Kind::header:
                shapes.push_back(PlanRow<int>::header(row.block));
                break;
            case PlanListRow::Kind::end:
                shapes.push_back(PlanRow<int>::end(row.endBlockId));
                break;
            default:
                shapes.push_back(PlanRow<int>::step(OutlineStep<int>::free(PlanFreeStep())));
            }
        }
        target = PlanRowsX::dropBesideFolded(shapes, from, *reported);
    }
    const bool wasFolding = m_folding;
    m_folding = false;
    m_foldSpacer = 0;
    if (wasFolding)
        applyFolding();
    if (reported && m_callbacks.onReorder)
        m_callbacks.onReorder(from, target);
    // The column laid out now, before the layout requests its frames posted ahead of its own:
    // handled first, each laid its frame out at the old size, and the column's resize of the
    // frame then laid it out again. The lift does the same.
    if (wasFolding || reported)
        m_column->activate();
}

PlanDragHandle::PlanDragHandle(PlanOutlineList* list, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
{
    setCursor(Qt::OpenHandCursor);
    setFixedSize(28, 28);
    setToolTip(planText(u"training.outline.dragHandle"));
}

void PlanDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintIcon(painter, QRectF(rect()), kDragIndicator, currentTheme().scheme.onSurfaceVariant, 20);
}

void PlanDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_list)
        return;
    m_list->startDrag(m_list->indexOfRow(this));
}

void PlanDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_list)
        m_list->dragTo(m_list->mapFromGlobal(event->globalPosition().toPoint()));
}

void PlanDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_list)
        return;
    m_list->dropAt(m_list->mapFromGlobal(event->globalPosition().toPoint()));
}

} // namespace velmora
