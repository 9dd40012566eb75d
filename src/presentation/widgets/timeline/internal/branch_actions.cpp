/*
 * Works out whether a branch can be created at the selected frame and whether the active one can
 * be deleted, and shows the answer on a bar of two buttons. branchActionsModel() derives flags,
 * labels and tooltips from the tree input without touching a widget. refresh() reads the view's
 * state into the stored model and then lays out the buttons; a resize repeats just the layout with
 * that stored model. So the view has to call refresh() after its selection, branches or preset
 * state change. Clicks go back to the view, which opens the dialogs.
 */
#include "presentation/widgets/timeline/internal/branch_actions.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/timeline/branch_label.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace velmora {

using branch_tree::LineFrame;

namespace {

// The branch with this id cannot be deleted.
const QString actionsMainId = QStringLiteral("main");

// A branch point is an index into the line of the given branch, not a frame number, and this turns
// one into the other. On a line with frames 1, 4 and 9, branch point 1 gives 4 and branch point 3
// gives nothing.
std::optional<int64_t> forkFrameIn(
    const branch_tree::TreeInput& input, const TimelineBranch& branch, const QString& lineId)
{
    const auto it = input.lines.find(lineId);
    // The missing line is tested first because the later tests dereference the iterator, and the
    // negative index before the cast to size_t, where it would wrap to a huge one.
    if (it == input.lines.end() || branch.branchPoint() < 0
        || branch.branchPoint() >= static_cast<int64_t>(it->second.size()))
        return std::nullopt;
    return it->second[static_cast<size_t>(branch.branchPoint())].number;
}

// The highest frame number the active branch inherits from an ancestor, or -1.
int64_t lastSharedFrame(const branch_tree::TreeInput& input, const TimelineBranch& active)
{
    // The active branch must have a parent: the optional is dereferenced unchecked, and the caller
    // tests it.
    const QString parent = *active.parentBranchId();
    int64_t shared = forkFrameIn(input, active, parent).value_or(-1);
    // Starting with the active id in the set ends the walk even if the parent links form a loop.
    std::unordered_set<QString> seen { active.id() };
    QString at = parent;
    while (seen.insert(at).second) {
        // A missing record or a branch without a parent ends the walk with the highest fork found
        // so far.
        const TimelineBranch* ancestor = input.branches.find(at);
        if (!ancestor || !ancestor->parentBranchId())
            break;
        // An ancestor whose fork cannot be resolved is skipped, and the walk goes on above it.
        // With the active branch forking at frame 12 and its parent at 8, the result is 12.
        if (const auto fork = forkFrameIn(input, *ancestor, *ancestor->parentBranchId()))
            shared = std::max(shared, *fork);
        at = *ancestor->parentBranchId();
    }
    return shared;
}

// The radius is half the button height set in applyForm(): 20 for the 40 px icon buttons, 18 for
// the 36 px text buttons. The disabled colours are translucent and therefore written with their
// alpha.
QString buttonStyle(const QColor& fill, const QColor& onFill, bool round)
{
    const AppTheme& theme = currentTheme();
    QColor disabledText = theme.scheme.onSurface;
    disabledText.setAlphaF(0.5);
    QColor disabledFill = theme.scheme.onSurface;
    disabledFill.setAlphaF(0.2);
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                          "border-radius: %5px; padding: 0 12px; font-weight: 600; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(fill.name(), onFill.name(), disabledFill.name(QColor::HexArgb),
            disabledText.name(QColor::HexArgb), QString::number(round ? 20 : 18));
}

} // namespace

// Label and tooltip rank their reasons differently. With no frame selected while a preset is
// active, the label asks for a frame and the tooltip tells of the preset.
BranchActionsModel branchActionsModel(
    const branch_tree::TreeInput& input, std::optional<int64_t> selected, bool presetActive)
{
    BranchActionsModel model;
    const QString& activeId = input.activeBranchId;
    const TimelineBranch* active = input.branches.find(activeId);
    // A static empty line gives the reference below something lasting to bind to when the active
    // branch has no line, and avoids copying the line when it has one.
    static const std::vector<LineFrame> none;
    const auto lineIt = input.lines.find(activeId);
    const std::vector<LineFrame>& line = lineIt == input.lines.end() ? none : lineIt->second;

    // Compares frame numbers, not positions in the line.
    const bool lastFrame = selected && !line.empty() && *selected == line.back().number;
    bool sharedFrame = false;
    // The tests for a record and a parent are what lastSharedFrame() needs. Leaving out the last
    // frame keeps the two reasons exclusive, so the order in which they are tested further down
    // does not matter.
    if (selected && !line.empty() && active && active->parentBranchId() && !lastFrame) {
        const int64_t shared = lastSharedFrame(input, *active);
        // A result of -1 means no fork was resolved and blocks nothing. With 12 as the highest
        // shared frame, frame 12 is refused and 13 is not.
        sharedFrame = shared >= 0 && *selected <= shared;
    }
    const QString n = selected ? QString::number(*selected) : QString();
    if (!selected) {
        model.createLong = timeline_internal::text("timeline.selectAFrame");
        model.createShort = timeline_internal::text("timeline.selectAFrameShort");
    } else if (presetActive) {
        model.createLong = timeline_internal::text("timeline.cannotBranchPresetActive");
        model.createShort = timeline_internal::text("timeline.cannotBranchPresetActiveShort");
    } else if (lastFrame) {
        model.createLong = timeline_internal::text("timeline.cannotBranchLastFrame");
        model.createShort = timeline_internal::text("timeline.cannotBranchLastFrameShort");
    } else if (sharedFrame) {
        model.createLong = timeline_internal::text("timeline.cannotBranchSharedFrame");
        model.createShort = timeline_internal::text("timeline.cannotBranchSharedFrameShort");
    } else {
        model.createLong = timeline_internal::text(
            "timeline.createBranchAtFrame", { { QStringLiteral("frame"), n } });
        model.createShort = timeline_internal::text(
            "timeline.createBranchAtFrameShort", { { QStringLiteral("frame"), n } });
    }
    if (presetActive) {
        model.createTooltip = timeline_internal::text("timeline.cannotCreateBranchWhilePreset");
    } else if (sharedFrame) {
        // A shared frame implies an active record with a parent id, so both dereferences hold. The
        // parent's own record may still be missing, hence the fallback word.
        const TimelineBranch* parent = input.branches.find(*active->parentBranchId());
        model.createTooltip = timeline_internal::text("timeline.cannotBranchAtSharedFrame",
            { { QStringLiteral("name"), parent ? parent->name() : QStringLiteral("parent") } });
    } else if (lastFrame) {
        model.createTooltip = timeline_internal::text("timeline.cannotBranchAtLastFrameReason");
    } else {
        model.createTooltip = model.createLong;
    }
    model.createEnabled = selected && !lastFrame && !sharedFrame && !presetActive;
    // Deleting does not depend on the selected frame.
    model.deleteEnabled = activeId != actionsMainId && !presetActive;

    // An active id without a record is passed on with no name, leaving the label to branchLabel().
    const QString label = branchLabel(
        activeId, active ? std::optional<QString>(active->name()) : std::nullopt, true);
    if (presetActive) {
        model.deleteLong = timeline_internal::text("timeline.deleteBranchPresetActive");
        model.deleteShort = timeline_internal::text("timeline.deleteBranchPresetActiveShort");
        model.deleteTooltip = timeline_internal::text("timeline.cannotDeleteBranchWhilePreset");
    } else {
        model.deleteLong = timeline_internal::text(
            "timeline.deleteBranchNamed", { { QStringLiteral("name"), label } });
        model.deleteShort = timeline_internal::text(
            "timeline.deleteBranchShort", { { QStringLiteral("name"), label } });
        model.deleteTooltip = model.deleteLong;
    }
    return model;
}

// The limits belong to the wider form: 199 gives icons, 200 short texts, 340 long texts. With a
// margin of 16 on both sides, the bar itself needs 232 for short texts and 372 for long ones.
BranchActionsForm branchActionsFormFor(double width)
{
    if (width < 200)
        return BranchActionsForm::iconsOnly;
    return width < 340 ? BranchActionsForm::shortTexts : BranchActionsForm::longTexts;
}

int branchDescendantCount(const TimelineBranchMap& branches, const QString& branchId)
{
    // The starting id counts as seen, so a loop in the parent links cannot count it again or
    // recurse forever.
    std::unordered_set<QString> seen { branchId };
    // The lambda calls itself, which is why it has a named std::function type. Each call counts
    // its own branch as 1 and scans the whole map for children, so the cost grows with the square
    // of the branch count.
    std::function<int(const QString&)> count = [&](const QString& id) {
        int total = 1;
        for (const auto& [childId, child] : branches) {
            // The id is marked as seen only once the parent matches; the other order would use up
            // ids before their real parent is reached.
            if (child.parentBranchId() == id && seen.insert(childId).second)
                total += count(childId);
        }
        return total;
    };
    // Takes the starting branch off again: with children b and c, and d under b, the count is 4
    // and the result 3.
    return count(branchId) - 1;
}

// The view is the parent widget and owns the bar, so the plain pointer to it stays valid for the
// bar's life. The buttons have no layout; applyForm() places them.
BranchActionsBar::BranchActionsBar(TimelineBranchView* view)
    : QWidget(view)
    , m_view(view)
{
    setObjectName(QStringLiteral("branch_actions_bar"));
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("create_branch"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("delete_branch"));
    m_create->setProperty("buttonKind", QStringLiteral("filled"));
    m_delete->setProperty("buttonKind", QStringLiteral("destructive"));
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The selection is read again at the click, since it may have been cleared after the last
        // refresh.
        if (m_model.createEnabled && m_view->selectedFrame())
            m_view->showCreateBranchDialog(*m_view->selectedFrame());
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        const QString id = m_view->input().activeBranchId;
        if (!m_model.deleteEnabled)
            return;
        // An active id without a record opens no dialog.
        if (const TimelineBranch* branch = m_view->input().branches.find(id))
            m_view->showDeleteBranchDialog(id, branch->name());
    });
    // 40 for the tallest button, 16 above and below, and 1 for the divider: 73 in all.
    setFixedHeight(40 + 2 * innerMargin + 1);
}

// The preferred width of 400 leaves 368 inside the margins, enough for the long texts.
QSize BranchActionsBar::sizeHint() const
{
    return { 400, height() };
}

void BranchActionsBar::refresh()
{
    // The model has to be stored before applyForm(), which takes the button texts from it.
    m_model = branchActionsModel(m_view->input(), m_view->selectedFrame(), m_view->presetActive());
    m_create->setEnabled(m_model.createEnabled);
    m_delete->setEnabled(m_model.deleteEnabled);
    m_create->setToolTip(m_model.createTooltip);
    m_delete->setToolTip(m_model.deleteTooltip);
    applyForm();
}

void BranchActionsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyForm();
}

// Sets geometry, icons, styles and texts anew for the current width and theme, so it can run any
// number of times in a row.
void BranchActionsBar::applyForm()
{
    const AppTheme& theme = currentTheme();
    const int inner = width() - 2 * innerMargin;
    m_form = branchActionsFormFor(inner);
    const int top = innerMargin + 1;
    if (m_form == BranchActionsForm::iconsOnly) {
        const int size = 40;
        // Centres the pair with its gap of 12: in a bar 200 wide, create starts at 54 and delete
        // at 106, with 54 left on the right.
        const int left = (width() - 2 * size - 12) / 2;
        m_create->setGeometry(left, top, size, size);
        m_delete->setGeometry(left + size + 12, top, size, size);
        for (QPushButton* button : { m_create, m_delete }) {
            button->setText({});
            // `fullText` holds the uncut text, so it is emptied along with the text when just
            // icons show.
            button->setProperty("fullText", QString());
        }
        m_create->setIcon(
            iconOfGlyph(timeline_internal::Icons::addCircle, theme.scheme.onPrimary, 22));
        m_delete->setIcon(iconOfGlyph(timeline_internal::Icons::bin, theme.scheme.onError, 22));
        m_create->setIconSize({ 22, 22 });
        m_delete->setIconSize({ 22, 22 });
        m_create->setStyleSheet(buttonStyle(theme.scheme.primary, theme.scheme.onPrimary, true));
        m_delete->setStyleSheet(buttonStyle(theme.scheme.error, theme.scheme.onError, true));
        return;
    }
    const bool longTexts = m_form == BranchActionsForm::longTexts;
    // Two equal buttons share the width around a gap of 12: 368 gives 178 each. The lower bound
    // keeps a very narrow bar from producing negative widths.
    const int each = std::max(0, (inner - 12) / 2);
    m_create->setGeometry(innerMargin, top, each, 36);
    m_delete->setGeometry(innerMargin + each + 12, top, each, 36);
    m_create->setIcon(iconOfGlyph(timeline_internal::Icons::addCircle, theme.scheme.onPrimary, 20));
    m_delete->setIcon(iconOfGlyph(timeline_internal::Icons::bin, theme.scheme.onError, 20));
    m_create->setIconSize({ 20, 20 });
    m_delete->setIconSize({ 20, 20 });
    m_create->setStyleSheet(buttonStyle(theme.scheme.primary, theme.scheme.onPrimary, false));
    m_delete->setStyleSheet(buttonStyle(theme.scheme.error, theme.scheme.onError, false));
    // One line each, ending in an ellipsis when too long.
    const auto fit = [each](QPushButton* button, const QString& full) {
        QFont font = button->font();
        // Matches the font-weight of 600 in the style sheet; measuring in a lighter weight would
        // let the painted text overflow.
        font.setWeight(QFont::DemiBold);
        // Takes off the two paddings of 12, the icon of 20 and 8 more, so a button 178 wide has
        // 126 for its text.
        const int room = std::max(0, each - 24 - 20 - 8);
        button->setText(QFontMetrics(font).elidedText(full, Qt::ElideRight, room));
        button->setProperty("fullText", full);
    };
    fit(m_create, longTexts ? m_model.createLong : m_model.createShort);
    fit(m_delete, longTexts ? m_model.deleteLong : m_model.deleteShort);
}

void BranchActionsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The divider on top is as thick as the theme draws its dividers.
    painter.fillRect(
        QRect(0, 0, width(), dividerThickness()), currentTheme().scheme.outlineVariant);
}

} // namespace velmora
