/*
 * Lets the user divide a roster into sides by drawing one card per side, with the players not yet
 * placed as chips below. An edit is worked out on a copy of the list and goes out through the
 * change callback. The editor's own list changes when the owner hands one back with setSides,
 * which rebuilds the view. Cards are matched to sides by id across rebuilds, and the active index
 * says which side a tapped player joins. The sheet at the end is such an owner: it keeps a working
 * list, feeds each change back, and returns the list when the user presses done.
 */
#include "presentation/widgets/plans/plan_sides_editor.h"

#include "domain/planning/plan_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/bib_swatch.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include "core/ids.h"
#include "core/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <random>

namespace velmora {

namespace {

// The fresh id is what later ties the side to its card, since cards are looked up by id and not by
// position. The bib is stored as the enum's name, not its number.
PlanSide newSide(BibColour colour)
{
    return PlanSide({ .id = randomUuidV4(), .bib = enumName(colour) });
}

// Every occurrence of the id goes, so a list that held it twice is clean afterwards; a list
// without it comes back unchanged.
QStringList without(const QStringList& list, const QString& id)
{
    QStringList out = list;
    out.removeAll(id);
    return out;
}

// The glyphs of the sides' commands that the shell's icon table does not name.
constexpr char32_t kShuffleGlyph = 0xE043;
constexpr char32_t kBalanceGlyph = 0xEAF6;
constexpr char32_t kPersonGlyph = 0xE7FD;
constexpr char32_t kPersonAddGlyph = 0xE7FE;

QPushButton* textButton(const QString& text, char32_t glyph, QWidget* parent)
{
    auto* button
        = new QPushButton(iconOfGlyph(glyph, currentTheme().accentText(), 18), text, parent);
    button->setProperty("buttonKind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A player not on any side: the whole chip is one button that places them.
QPushButton* playerChip(const QString& text, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setAccessibleName(text);
    chip->setCursor(Qt::PointingHandCursor);
    const ColorScheme& scheme = currentTheme().scheme;
    chip->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 3px 10px; min-width: 0px; }")
            .arg(scheme.surfaceContainerHigh.name(), scheme.onSurface.name(),
                scheme.outlineVariant.name()));
    return chip;
}

// A chip, optionally led by an icon and ended by a delete mark. Only the mark deletes: a press
// on the name is left to the card, which selects its side.
class SideChip final : public QFrame {
public:
    // A glyph of 0 means no icon: members are shown that way, while guests get the person glyph to
    // tell them apart.
    SideChip(const QString& text, char32_t glyph, QWidget* parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("side_chip"));
        setAccessibleName(text);
        const ColorScheme& scheme = currentTheme().scheme;
        // The selector needs the object name set above. QLabel is itself a QFrame, so a bare
        // QFrame rule would draw the box and border around the name and icon labels inside the
        // chip as well.
        setStyleSheet(QStringLiteral("QFrame#side_chip { background: %1; border: 1px solid %2;"
                                     " border-radius: 8px; }")
                          .arg(scheme.surfaceContainerHigh.name(), scheme.outlineVariant.name()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 3, 6, 3);
        row->setSpacing(4);
        if (glyph != 0) {
            auto* icon = new IconLabel(glyph, 16, this);
            icon->setColor(scheme.onSurfaceVariant);
            row->addWidget(icon);
        }
        auto* name = new QLabel(text, this);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, scheme.onSurface);
        name->setPalette(palette);
        row->addWidget(name);
        m_mark = new QToolButton(this);
        m_mark->setObjectName(QStringLiteral("side_chip_delete"));
        m_mark->setAutoRaise(true);
        m_mark->setCursor(Qt::PointingHandCursor);
        m_mark->setIcon(iconOfGlyph(ShellIcons::close, scheme.onSurfaceVariant, 14));
        m_mark->setIconSize(QSize(14, 14));
        m_mark->setToolTip(planText(u"general.remove"));
        // The chip's text is part of the name because every mark has the same tooltip; a screen
        // reader could not tell one from another otherwise.
        m_mark->setAccessibleName(planText(u"general.remove") + u' ' + text);
        row->addWidget(m_mark);
    }
    QToolButton* mark() const { return m_mark; }

private:
    QToolButton* m_mark;
};

// Chips laid out left to right, wrapping.
class ChipRow : public QWidget {
public:
    explicit ChipRow(QWidget* parent)
        : QWidget(parent)
    {
    }
    // The row has no QLayout, so it must show the child itself and tell the layout around it that
    // its height may have changed. The child becomes owned by the row through its parent.
    void add(QWidget* child)
    {
        child->setParent(this);
        child->show();
        m_children.push_back(child);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The width of 400 is only a nominal one for the hint; the real height follows from
    // heightForWidth once the width is known.
    QSize sizeHint() const override { return { 400, place(400, false) }; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // One walk serves both measuring and placing, so the height promised to the layout matches
    // where the chips land. With width 100 and chips 40, 50 and 30 wide and 20 high, the second
    // ends at 96 and stays, the third would end at 132 and wraps to y 26, and the result is 46. No
    // chips give 0.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget* child : m_children) {
            const QSize size = child->sizeHint();
            // The test for x > 0 keeps a chip wider than the row on its current line: it is
            // already first there, and wrapping it would only leave an empty line above.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + 6;
                line = 0;
            }
            if (apply)
                child->setGeometry(x, y, size.width(), size.height());
            x += size.width() + 6;
            line = std::max(line, size.height());
        }
        return y + line;
    }
    // Plain pointers in placing order; the widgets belong to the row as its Qt children and go
    // with it.
    std::vector<QWidget*> m_children;
};

// One side: bib button, name field, remove button, member and guest chips, guest field. A
// press anywhere in it, on its controls too, selects the side; the press goes on to the control.
class SideCard : public QWidget {
public:
    SideCard(PlanSidesEditor* editor, const PlanSide& side, QWidget* parent)
        : QWidget(parent)
        , m_editor(editor)
        , m_side(side)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(8);
        auto* top = new QHBoxLayout();
        m_bib = new QToolButton(this);
        m_bib->setAutoRaise(true);
        m_bib->setIconSize(QSize(22, 22));
        QObject::connect(m_bib, &QToolButton::clicked, this, [this] { openBibMenu(); });
        top->addWidget(m_bib);
        // The field's label sits over it, small and muted.
        auto* nameColumn = new QVBoxLayout();
        nameColumn->setSpacing(2);
        auto* nameLabel = plainLabel(planText(u"training.outline.sideName"), this);
        QFont small = nameLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        nameLabel->setFont(small);
        QPalette muted = nameLabel->palette();
        muted.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
        nameLabel->setPalette(muted);
        nameColumn->addWidget(nameLabel);
        m_name = new QLineEdit(side.name(), this);
        m_name->setAccessibleName(planText(u"training.outline.sideName"));
        nameColumn->addWidget(m_name);
        // textEdited fires for the user's typing only, not for text set by code. The stored name
        // is trimmed but the field is not rewritten, so after typing "Red " the side is named
        // "Red" while the space stays for the next word.
        QObject::connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { changed(m_side.copyWith({ .name = trimText(text) })); });
        top->addLayout(nameColumn, 1);
        auto* remove = new QToolButton(this);
        remove->setIcon(iconOfGlyph(
            ShellIcons::removeCircleOutline, currentTheme().scheme.onSurfaceVariant, 20));
        remove->setToolTip(planText(u"training.outline.removeSide"));
        remove->setAccessibleName(planText(u"training.outline.removeSide"));
        remove->setAutoRaise(true);
        // The position is looked up at the click and not captured, because the card outlives
        // rebuilds and its side may have moved up since the card was made.
        QObject::connect(remove, &QToolButton::clicked, this, [this] {
            if (m_editor)
                m_editor->removeSide(indexOf());
        });
        top->addWidget(remove);
        column->addLayout(top);
        m_chips = new QWidget(this);
        auto* chipsLayout = new QVBoxLayout(m_chips);
        chipsLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_chips);
        m_guest = new QLineEdit(this);
        m_guest->setPlaceholderText(planText(u"training.outline.guestHint"));
        m_guest->addAction(iconOfGlyph(kPersonAddGlyph, currentTheme().scheme.onSurfaceVariant, 18),
            QLineEdit::LeadingPosition);
        QObject::connect(m_guest, &QLineEdit::returnPressed, this, [this] {
            const QString name = trimText(m_guest->text());
            if (name.isEmpty())
                return;
            // The name is already copied, and the field is emptied before the change goes out,
            // since the owner may rebuild the editor before changed() returns.
            m_guest->clear();
            QStringList guests = m_side.guests();
            guests.push_back(name);
            changed(m_side.copyWith({ .guests = guests }));
        });
        column->addWidget(m_guest);
        watchPresses();
    }

    void setHighlighted(bool highlighted)
    {
        if (m_highlighted == highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }

    // Brings the card up to date with its side on every rebuild: bib, placeholder, chips and
    // highlight. The name field's text is left alone, which keeps the cursor and any half-typed
    // text in place while each keystroke comes back round as a rebuild.
    void present(const PlanSide& side, const QHash<QString, QString>& names, bool highlighted)
    {
        m_side = side;
        m_highlighted = highlighted;
        const BibColour colour = PlanSideLabel::bibColour(side);
        m_bib->setIcon(swatchIcon(colour, 22));
        m_bib->setToolTip(BibColourLabel::label(colour));
        m_bib->setAccessibleName(BibColourLabel::label(colour));
        m_name->setPlaceholderText(BibColourLabel::label(colour));
        // The old chips may be handling their own click: they go after it.
        while (QLayoutItem* item = m_chips->layout()->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        if (!side.memberIds().isEmpty() || !side.guests().isEmpty()) {
            auto* row = new ChipRow(m_chips);
            for (const QString& id : side.memberIds()) {
                // A member who has no entry in the roster's names is shown by the bare id, so they
                // can still be seen and removed.
                auto* c = new SideChip(names.value(id, id), 0, row);
                QObject::connect(c->mark(), &QToolButton::clicked, this, [this, id] {
                    if (m_editor)
                        m_editor->unplacePlayer(id);
                });
                row->add(c);
            }
            for (qsizetype g = 0; g < side.guests().size(); ++g) {
                auto* c = new SideChip(side.guests()[g], kPersonGlyph, row);
                // Guests are plain names without an id, so a mark removes by position: with guests
                // A, B, A the last mark leaves A, B. The captured position fits m_side because
                // present() replaces the side and its chips together.
                QObject::connect(c->mark(), &QToolButton::clicked, this, [this, g] {
                    QStringList guests = m_side.guests();
                    guests.removeAt(g);
                    changed(m_side.copyWith({ .guests = guests }));
                });
                row->add(c);
            }
            m_chips->layout()->addWidget(row);
        }
        // This has to follow the making of the chips, or presses on the new ones would not select
        // the side. Installing the same filter again on the older controls does not make it run
        // twice.
        watchPresses();
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        select();
        QWidget::mousePressEvent(event);
    }
    // The card is selected on the press, before the control's own click arrives on release. The
    // base class returns false, so the event goes on. A press on a label may reach the card twice,
    // through here and mousePressEvent; the second changes nothing as the index is already active.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::TouchBegin)
            select();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_highlighted ? 2 : 1;
        painter.setPen(QPen(m_highlighted ? scheme.primary : scheme.outlineVariant, width));
        painter.setBrush(scheme.surface);
        // A pen is centred on its path, so the rectangle is drawn in by half the pen's width to
        // keep the whole stroke inside the widget: 1 pixel for the highlighted border of 2, half a
        // pixel for the plain one.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
    }

private:
    void select()
    {
        if (m_editor)
            m_editor->setActiveIndex(indexOf());
    }
    // Every control of the card, the chips made afresh included, tells the card of a press.
    void watchPresses()
    {
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    // The swatch widget is rendered into a pixmap without ever being shown, so the icon looks the
    // same as the swatch does elsewhere.
    static QIcon swatchIcon(BibColour colour, int size)
    {
        BibSwatch swatch(BibColourLabel::color(colour), size);
        return QIcon(swatch.grab());
    }
    // Finds the side by id in the editor's current list, or gives -1 if it is gone; the editor's
    // setters ignore -1. Callers check m_editor first, as it is used here without a test.
    int indexOf() const
    {
        const auto& sides = m_editor->sides();
        for (std::size_t i = 0; i < sides.size(); ++i) {
            if (sides[i].id() == m_side.id())
                return int(i);
        }
        return -1;
    }
    void changed(const PlanSide& side);
    void openBibMenu()
    {
        auto* menu = new QMenu(this);
        // popup() returns at once, so the menu must live on the heap past this method; closing it
        // deletes it, or each opening would leave another menu under the card.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (std::size_t i = 0; i < EnumInfo<BibColour>::names.size(); ++i) {
            // Holds only while the enum's values run from 0 without gaps, in the order of its name
            // table.
            const auto colour = static_cast<BibColour>(i);
            QAction* action
                = menu->addAction(swatchIcon(colour, 14), BibColourLabel::label(colour));
            QObject::connect(action, &QAction::triggered, this,
                [this, colour] { changed(m_side.copyWith({ .bib = enumName(colour) })); });
        }
        menu->popup(m_bib->mapToGlobal(QPoint(0, m_bib->height())));
    }

    QPointer<PlanSidesEditor> m_editor;
    // A copy of the side as last presented. Edits start from it, so it must be refreshed by
    // present() before the next one, or that edit would undo the one before.
    PlanSide m_side;
    bool m_highlighted = false;
    QToolButton* m_bib;
    QLineEdit* m_name;
    QWidget* m_chips;
    QLineEdit* m_guest;
};

// The editor's cards by side id. The card type has no meta-object of its own, so a cast by
// meta-object would take any widget.
QHash<QString, SideCard*> sideCards(const QWidget& editor)
{
    // The key is the object name, which rebuild() sets to the side's id. Cards are direct children
    // of the editor, so the search need not go down into their controls.
    QHash<QString, SideCard*> cards;
    for (QWidget* child : editor.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* card = dynamic_cast<SideCard*>(child))
            cards.insert(card->objectName(), card);
    }
    return cards;
}

} // namespace

// The second colour is asked for with the first side in hand, so the choice can take the first bib
// into account.
std::vector<PlanSide> PlanSidesEdits::split()
{
    const PlanSide first = newSide(BibColours::nextFor({}));
    return { first, newSide(BibColours::nextFor({ first })) };
}

std::vector<PlanSide> PlanSidesEdits::addSide(const std::vector<PlanSide>& sides)
{
    auto out = sides;
    out.push_back(newSide(BibColours::nextFor(sides)));
    return out;
}

// With no sides left the clamp's upper bound would be -1, below its lower one, which std::clamp
// does not allow; hence the case for 0. With active 2 and two sides left the result is 1; with
// active 0 it stays 0.
int PlanSidesEdits::activeAfterRemoving(int active, std::size_t sidesLeft)
{
    return sidesLeft == 0 ? 0 : std::clamp(active, 0, int(sidesLeft) - 1);
}

// Taking the player off every side first makes this a move and keeps them on one side at most.
// They join at the end of the active side's members; if the active index is out of range they end
// up on no side.
std::vector<PlanSide> PlanSidesEdits::place(
    const std::vector<PlanSide>& sides, int active, const QString& userId)
{
    auto out = unplace(sides, userId);
    if (active >= 0 && active < int(out.size())) {
        QStringList members = out[std::size_t(active)].memberIds();
        members.push_back(userId);
        out[std::size_t(active)] = out[std::size_t(active)].copyWith({ .memberIds = members });
    }
    return out;
}

std::vector<PlanSide> PlanSidesEdits::unplace(
    const std::vector<PlanSide>& sides, const QString& userId)
{
    std::vector<PlanSide> out;
    for (const auto& side : sides)
        out.push_back(side.memberIds().contains(userId)
                ? side.copyWith({ .memberIds = without(side.memberIds(), userId) })
                : side);
    return out;
}

// Replaces the members of every side, group i going to side i. A side without a group is emptied,
// groups beyond the last side are dropped, and anyone who is in no group loses their place.
std::vector<PlanSide> PlanSidesEdits::deal(
    const std::vector<PlanSide>& sides, const std::vector<QStringList>& groups)
{
    std::vector<PlanSide> out;
    for (std::size_t i = 0; i < sides.size(); ++i)
        out.push_back(
            sides[i].copyWith({ .memberIds = i < groups.size() ? groups[i] : QStringList() }));
    return out;
}

// Building the first view does not call onChanged, so an owner may pass an empty callback here and
// set one afterwards.
PlanSidesEditor::PlanSidesEditor(std::vector<PlanSide> sides, std::vector<PlanRosterPlayer> roster,
    std::function<void(std::vector<PlanSide>)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_sides(std::move(sides))
    , m_roster(std::move(roster))
    , m_onChanged(std::move(onChanged))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    rebuild();
}

// Does not report back, so an owner can call it from inside its change callback without a loop.
// The active index is kept as it is.
void PlanSidesEditor::setSides(std::vector<PlanSide> sides)
{
    m_sides = std::move(sides);
    rebuild();
}

void PlanSidesEditor::setActiveIndex(int index)
{
    if (index < 0 || index >= int(m_sides.size()) || index == m_active)
        return;
    m_active = index;
    // Only the highlight moves: the press that selects may be a chip's own, which a rebuild
    // would take away under it.
    const QHash<QString, SideCard*> cards = sideCards(*this);
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        // The highlight shows where a tapped player would go, so it is off when everyone is
        // placed, although the active index still moves. The condition must match the one
        // rebuild() hands to present().
        if (SideCard* card = cards.value(m_sides[i].id()))
            card->setHighlighted(int(i) == m_active && m_anyUnplaced);
    }
}

// The list is passed on and not stored: without a callback, or with an owner that does not call
// setSides, the view stays as it was. The callback may rebuild the editor before it returns, so
// each edit makes this its last step and sets m_active beforehand.
void PlanSidesEditor::report(std::vector<PlanSide> sides)
{
    if (m_onChanged)
        m_onChanged(std::move(sides));
}

void PlanSidesEditor::updateSide(int index, const PlanSide& side)
{
    if (index < 0 || index >= int(m_sides.size()))
        return;
    auto out = m_sides;
    out[std::size_t(index)] = side;
    report(std::move(out));
}

void PlanSidesEditor::splitIntoSides()
{
    m_active = 0;
    report(PlanSidesEdits::split());
}

void PlanSidesEditor::addSide()
{
    // Points one past the current end, which is where the new side will stand once the owner hands
    // the longer list back: with two sides it becomes 2.
    m_active = int(m_sides.size());
    report(PlanSidesEdits::addSide(m_sides));
}

void PlanSidesEditor::removeSide(int index)
{
    if (index < 0 || index >= int(m_sides.size()))
        return;
    auto out = m_sides;
    out.erase(out.begin() + index);
    // A mouse press on the remove button has already made that side active, so the next side takes
    // over its index, or the last one does if the end was removed: with three sides and index 2
    // removed, active becomes 1.
    m_active = PlanSidesEdits::activeAfterRemoving(m_active, out.size());
    report(std::move(out));
}

void PlanSidesEditor::placePlayer(const QString& userId)
{
    report(PlanSidesEdits::place(m_sides, m_active, userId));
}

void PlanSidesEditor::unplacePlayer(const QString& userId)
{
    report(PlanSidesEdits::unplace(m_sides, userId));
}

// Deals the whole roster anew, players already on a side included. The ids come from the roster
// alone, so a member who is not in it drops off their side; guests are not dealt. The generator is
// seeded once and kept, so repeated presses go on through its sequence.
void PlanSidesEditor::dealRandom()
{
    if (m_sides.empty())
        return;
    if (!m_random)
        m_random.emplace(std::random_device {}());
    QStringList ids;
    for (const auto& player : m_roster)
        ids.push_back(player.userId);
    report(PlanSidesEdits::deal(m_sides, splitRandom(ids, int(m_sides.size()), *m_random)));
}

void PlanSidesEditor::balanceByPosition()
{
    if (m_sides.empty())
        return;
    if (!m_random)
        m_random.emplace(std::random_device {}());
    QStringList ids;
    // The rank is optional and is kept so in the map: a player without one is passed to the split
    // as having no rank, not as rank 0.
    QHash<QString, std::optional<int64_t>> ranks;
    for (const auto& player : m_roster) {
        ids.push_back(player.userId);
        ranks.insert(player.userId, player.rank);
    }
    report(PlanSidesEdits::deal(m_sides,
        splitByPosition(ids, int(m_sides.size()), *m_random,
            [&ranks](const QString& id) { return ranks.value(id); })));
}

// Sends the card's edited side on under its current position. If the side has left the editor's
// list in the meantime the edit is dropped.
void SideCard::changed(const PlanSide& side)
{
    if (!m_editor)
        return;
    auto sides = m_editor->sides();
    const int i = indexOf();
    if (i < 0)
        return;
    m_editor->updateSide(i, side);
}

void PlanSidesEditor::rebuild()
{
    // Cards keep their fields while their side lives; everything else is made afresh.
    const QHash<QString, SideCard*> cards = sideCards(*this);
    // takeAt() gives back the layout item and leaves the widget alive, so cards stay children of
    // the editor until they are added again below. The other widgets are hidden now but deleted
    // later, because this may be running inside the click of one of them.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !dynamic_cast<SideCard*>(w)) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    if (m_sides.empty()) {
        for (auto* card : cards) {
            card->hide();
            card->deleteLater();
        }
        auto* split
            = new QPushButton(iconOfGlyph(ShellIcons::groups, currentTheme().scheme.onSurface, 18),
                planText(u"training.outline.splitIntoSides"), this);
        split->setProperty("buttonKind", QStringLiteral("outlined"));
        split->setCursor(Qt::PointingHandCursor);
        QObject::connect(split, &QPushButton::clicked, this, [this] { splitIntoSides(); });
        m_column->addWidget(split, 0, Qt::AlignLeft);
        return;
    }

    QHash<QString, QString> names;
    QSet<QString> placed;
    // One ranked player is enough to offer balancing by position.
    bool anyRanked = false;
    for (const auto& player : m_roster) {
        names.insert(player.userId, player.label);
        anyRanked = anyRanked || player.rank.has_value();
    }
    for (const auto& side : m_sides) {
        for (const auto& id : side.memberIds())
            placed.insert(id);
    }
    // Pointers into m_roster, good only while the roster is not changed; they are not kept beyond
    // this call.
    std::vector<const PlanRosterPlayer*> unplaced;
    for (const auto& player : m_roster) {
        if (!placed.contains(player.userId))
            unplaced.push_back(&player);
    }
    // Kept for setActiveIndex(), which moves the highlight without a rebuild and so cannot work
    // this out again from the roster.
    m_anyUnplaced = !unplaced.empty();

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* title = plainLabel(planText(u"training.outline.sides"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    if (!m_roster.empty()) {
        auto* random = textButton(planText(u"training.outline.random"), kShuffleGlyph, header);
        QObject::connect(random, &QPushButton::clicked, this, [this] { dealRandom(); });
        headerRow->addWidget(random);
    }
    if (anyRanked) {
        auto* balance
            = textButton(planText(u"training.outline.balanceByPosition"), kBalanceGlyph, header);
        QObject::connect(balance, &QPushButton::clicked, this, [this] { balanceByPosition(); });
        headerRow->addWidget(balance);
    }
    m_column->addWidget(header);

    QSet<QString> live;
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        const PlanSide& side = m_sides[i];
        live.insert(side.id());
        // Reusing the card is what lets the user type a name: each letter causes a rebuild, and a
        // new card would take the focus and cursor away.
        SideCard* card = cards.value(side.id());
        if (!card) {
            card = new SideCard(this, side, this);
            card->setObjectName(side.id());
        }
        card->present(side, names, int(i) == m_active && !unplaced.empty());
        card->setVisible(true);
        // As the column was emptied above, adding the cards in list order also puts reused ones in
        // their new places.
        m_column->addWidget(card);
    }
    // Cards whose side is no longer in the list are hidden at once, so they do not linger on
    // screen until they are deleted.
    for (auto it = cards.begin(); it != cards.end(); ++it) {
        if (!live.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }

    auto* add = textButton(planText(u"training.outline.addSide"), ShellIcons::add, this);
    QObject::connect(add, &QPushButton::clicked, this, [this] { addSide(); });
    m_column->addWidget(add, 0, Qt::AlignLeft);

    if (!unplaced.empty()) {
        auto* heading = plainLabel(planText(u"training.outline.notInSide"), this);
        heading->setFont(bold);
        m_column->addWidget(heading);
        m_column->addWidget(plainLabel(planText(u"training.outline.tapToPlace"), this));
        auto* row = new ChipRow(this);
        for (const PlanRosterPlayer* player : unplaced) {
            auto* c = playerChip(player->label, row);
            // The id is copied for the click handler, which runs long after the local list of
            // pointers is gone.
            const QString id = player->userId;
            QObject::connect(c, &QPushButton::clicked, this, [this, id] { placePlayer(id); });
            row->add(c);
        }
        m_column->addWidget(row);
    }
}

// Shows the editor in a sheet and waits for it to close. The result is the edited list after done,
// or nullopt if the sheet closed without one. An empty list is a real answer, meaning that all
// sides were removed, and differs from nullopt.
Task<std::optional<std::vector<PlanSide>>> showPlanSidesSheet(
    QWidget* context, std::vector<PlanSide> sides, std::vector<PlanRosterPlayer> roster)
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    // The copy must be taken before the next line moves the list into the editor. It is shared by
    // the change callback, the done button and this coroutine.
    auto working = std::make_shared<std::vector<PlanSide>>(sides);
    // The callback is left empty here because it needs the editor's own pointer, and is set just
    // below.
    auto* editor = new PlanSidesEditor(std::move(sides), std::move(roster), {}, content);
    // The sheet keeps the working list and shows the editor again with it.
    editor->setOnChanged([editor, working](std::vector<PlanSide> changed) {
        *working = std::move(changed);
        editor->setSides(*working);
    });
    column->addWidget(editor);
    auto* done = new QPushButton(planText(u"general.done"), content);
    done->setProperty("buttonKind", QStringLiteral("filled"));
    column->addWidget(done);
    column->addStretch(1);
    QObject::connect(done, &QPushButton::clicked, content,
        [content, working] { popModalOf(content, std::any(*working)); });
    const std::any result = co_await showAppSheet(context, content);
    // The cast succeeds only for exactly the type the done button wraps, a vector of PlanSide;
    // changing one without the other would turn every finished edit into nullopt.
    if (const auto* edited = std::any_cast<std::vector<PlanSide>>(&result))
        co_return *edited;
    co_return std::nullopt;
}

} // namespace velmora
