/*
 * Builds a form from a block and hands back a changed copy of it. Title, note and switch are held
 * only by their widgets until `result` reads them, while the sides live in a working copy that the
 * sides editor's callback replaces. Done passes `result` to the modal as a std::any, and `show`,
 * suspended until the sheet closes, turns it back into a block; an outcome that holds no block
 * becomes none.
 */
#include "presentation/widgets/plans/plan_block_sheet.h"

#include "presentation/widgets/plans/plan_notes_field.h"

#include "domain/planning/plan_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_sides_editor.h"

#include "core/text.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <any>

namespace velmora {

namespace {

// Asks for the whole form's height, so the sheet grows to fit it and scrolls only past the window.
class FormScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return { inner.width(), inner.height() + 2 * frameWidth() };
    }
};

// A row whose press anywhere toggles its switch, as the switch itself does.
class ToggleRow : public QWidget {
public:
    using QWidget::QWidget;
    void setToggle(QAbstractButton* toggle)
    {
        m_toggle = toggle;
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on the release, so a press that is moved off the row before the button comes up
        // changes nothing.
        if (m_toggle && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_toggle->toggle();
    }

private:
    QAbstractButton* m_toggle = nullptr;
};

} // namespace

// The working sides are read from m_block, not from the parameter, which has been moved from by
// then. This relies on m_block being declared before m_sides in the class, since members are
// initialised in that order.
PlanBlockSheet::PlanBlockSheet(
    PlanBlock block, bool isNew, std::vector<PlanRosterPlayer> roster, QWidget* parent)
    : QWidget(parent)
    , m_block(std::move(block))
    , m_sides(m_block.sides())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(10);
    auto* heading = plainLabel(
        planText(isNew ? u"training.outline.newSection" : u"training.outline.editSection"), this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    heading->setFont(big);
    column->addWidget(heading);

    // The form scrolls between the heading and Done: a block of many sides outgrows the window.
    auto* scroll = new FormScroll(this);
    // The form follows the viewport's width instead of keeping its own hint. With the horizontal
    // bar off, a form wider than the viewport could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    // The sheet's own surface shows through the scrolled form.
    form->setObjectName(QStringLiteral("plan-block-form"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         " #plan-block-form { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    // The scroll area takes ownership of the form here, and its size hint follows the form's from
    // now on.
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    fields->addWidget(plainLabel(planText(u"training.outline.sectionTitle"), form));
    m_title = new QLineEdit(m_block.title(), form);
    m_title->setPlaceholderText(planText(u"training.outline.sectionTitleHint"));
    m_title->setAccessibleName(planText(u"training.outline.sectionTitle"));
    fields->addWidget(m_title);
    fields->addWidget(plainLabel(planText(u"training.outline.sectionNote"), form));
    m_note = new PlanNotesField(3, form);
    m_note->setPlainText(m_block.note());
    m_note->setAccessibleName(planText(u"training.outline.sectionNote"));
    fields->addWidget(m_note);
    // Return in the one-line title moves on to the note.
    QObject::connect(m_title, &QLineEdit::returnPressed, m_note, [this] { m_note->setFocus(); });

    // The switch row: title and subtitle beside the switch; a click anywhere on it toggles.
    const QString sameTime = planText(u"training.outline.atTheSameTime");
    auto* switchRow = new ToggleRow(form);
    auto* switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(0, 4, 0, 4);
    switchLine->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(sameTime, switchRow));
    auto* hint = plainLabel(planText(u"training.outline.atTheSameTimeHint"), switchRow);
    hint->setWordWrap(true);
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
    hint->setPalette(muted);
    texts->addWidget(hint);
    switchLine->addLayout(texts, 1);
    m_sameTime = new ToggleSwitch(switchRow);
    m_sameTime->setCheckable(true);
    m_sameTime->setChecked(m_block.simultaneous());
    m_sameTime->setAccessibleName(sameTime);
    switchRow->setToggle(m_sameTime);
    switchLine->addWidget(m_sameTime, 0, Qt::AlignVCenter);
    fields->addWidget(switchRow);

    auto* divider = new QFrame(form);
    divider->setFrameShape(QFrame::HLine);
    fields->addWidget(divider);
    // The roster is moved into the editor and not kept by the sheet. The sides are passed from
    // m_sides, which stays filled for `result`.
    m_sidesEditor = new PlanSidesEditor(m_sides, std::move(roster), {}, form);
    // Each change arrives as a whole new list: it is stored first, then given back to the editor,
    // so what the editor shows and what `result` returns come from the same list.
    m_sidesEditor->setOnChanged([this](std::vector<PlanSide> sides) {
        m_sides = std::move(sides);
        m_sidesEditor->setSides(m_sides);
    });
    fields->addWidget(m_sidesEditor);

    auto* done = new QPushButton(planText(u"general.done"), this);
    done->setProperty("buttonKind", QStringLiteral("filled"));
    done->setDefault(true);
    // `show` casts to exactly PlanBlock, so the std::any must hold that type: anything else would
    // be taken for a dismissal.
    QObject::connect(
        done, &QPushButton::clicked, this, [this] { popModalOf(this, std::any(result())); });
    m_done = done;
    // Spare height goes below the last field, so the fields stay together at the top.
    fields->addStretch(1);
    column->addWidget(done);
    if (isNew)
        m_title->setFocus();
}

PlanBlock PlanBlockSheet::result() const
{
    // Reads the widgets as they are now and leaves m_block unchanged, so it can be called
    // repeatedly while the sheet is open. Trimming affects only the copy: a title typed as "
    // Warm-up " is returned as "Warm-up" while the field keeps its spaces.
    return m_block.copyWith({ .title = trimText(m_title->text()),
        .note = trimText(m_note->toPlainText()),
        .simultaneous = m_sameTime->isChecked(),
        .sides = m_sides });
}

Task<std::optional<PlanBlock>> PlanBlockSheet::show(
    QWidget* context, std::vector<PlanRosterPlayer> roster, std::optional<PlanBlock> block)
{
    // Only the heading and the first focus depend on this; a new block is otherwise edited like an
    // existing one.
    const bool isNew = !block.has_value();
    auto* sheet
        = new PlanBlockSheet(block ? *block : PlanBlock::create(), isNew, std::move(roster));
    const std::any result = co_await showAppSheet(context, sheet);
    // The pointer form of any_cast gives null for an empty or differently typed value, where the
    // reference form would throw.
    if (const auto* edited = std::any_cast<PlanBlock>(&result))
        co_return *edited;
    co_return std::nullopt;
}

} // namespace velmora
