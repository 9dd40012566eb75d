/*
 * Lets a user pick a team member's positions from the selected sport's catalogue and stores the
 * picks. show() takes the sport and its catalogue once and passes them to the sheet, so a change
 * of sport while it is open does not affect it. The picks live in m_selected: the constructor
 * fills it from the stored assignment, toggle() changes it and the chips mirror it, and save()
 * writes it out. The free functions supply the order of codes, their labels and the catalogue.
 */
#include "presentation/widgets/team/member_position_sheet.h"
#include "presentation/theme/rounded_clip.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/team_parts.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/team/member_positions.h"

#include "core/state/provider_container.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <iterator>

namespace velmora {

namespace {

constexpr int kChipColumns = 3;

// The whole code has to be a number: "10" gives 10, while "GK", "4a", an empty code or one too
// large for 64 bits gives none.
std::optional<qint64> codeNumber(const QString& code)
{
    bool ok = false;
    const qint64 value = code.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QStringList positionCodesInOrder(const QSet<QString>& codes)
{
    // A QSet has no dependable order, so the codes are sorted before they are used as a list.
    QStringList ordered(codes.begin(), codes.end());
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        const std::optional<qint64> x = codeNumber(a);
        const std::optional<qint64> y = codeNumber(b);
        // Two numeric codes compare by value, putting "9" before "10", which text order would
        // reverse. Equal values such as "07" and "7" go on to the text comparison, so different
        // codes never tie.
        if (x && y && *x != *y)
            return *x < *y;
        return QString::compare(a, b) < 0;
    });
    return ordered;
}

// Gives one label per stored code, in the stored order: "9" with the label "Striker" becomes "9 ·
// Striker". No assignment gives an empty list.
QStringList positionLabels(
    const std::optional<MemberPositionAssignment>& assignment, const PositionCatalog& catalog)
{
    QStringList labels;
    if (!assignment)
        return labels;
    for (const QString& code : assignment->positionCodes()) {
        const auto found = std::find_if(catalog.begin(), catalog.end(),
            [&](const PlayerPosition& position) { return position.code == code; });
        // A code the catalogue does not know, such as one picked for another sport, is kept and
        // shown bare.
        labels.append(
            found == catalog.end() ? code : code + QStringLiteral(" · ") + found->label());
    }
    return labels;
}

PositionCatalog selectedPositionCatalog(state::ProviderContainer& container)
{
    const std::optional<QString> activityId = container.read(selectedActivityProvider);
    if (!activityId)
        return {};
    const std::shared_ptr<const Activity> activity
        = ActivityRegistry::instance().tryGet(*activityId);
    // An unregistered activity ends like no selection at all, in an empty catalogue, so callers
    // have one case to test.
    return activity ? activity->positionCatalog() : PositionCatalog {};
}

Task<void> MemberPositionSheet::show(
    QWidget* context, state::ProviderContainer& container, TeamMember member)
{
    const std::optional<QString> activityId = container.read(selectedActivityProvider);
    PositionCatalog catalog = selectedPositionCatalog(container);
    // With no sport selected or no positions to offer, the task ends without opening anything. The
    // id is needed beside the catalogue because save() stores it as the assignment's sport.
    if (!activityId || catalog.empty())
        co_return;
    auto* sheet = new MemberPositionSheet(
        container, std::move(member), *activityId, std::move(catalog), context);
    Task<std::any> showing = showAppSheet(context, sheet);
    (void)co_await showing;
}

MemberPositionSheet::MemberPositionSheet(state::ProviderContainer& container, TeamMember member,
    QString activityId, PositionCatalog catalog, QWidget* snackContext, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_member(std::move(member))
    , m_activityId(std::move(activityId))
    , m_catalog(std::move(catalog))
    , m_snackContext(snackContext)
{
    setObjectName(QStringLiteral("MemberPositionSheet"));
    // Every code stored for the member starts picked, whatever sport it was picked for.
    const auto stored = container.read(memberPositionsProvider).value();
    if (stored) {
        // A stored code that is missing from this catalogue gets no chip; it stays in the set, and
        // save() writes it back with the others.
        if (const MemberPositionAssignment* assignment = stored->find(m_member.userId())) {
            for (const QString& code : assignment->positionCodes())
                m_selected.insert(code);
        }
    }

    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(8);
    ThemeTextStyle title = theme.texts.titleLarge;
    title.weight = 600;
    column->addWidget(teamLabel(teamText("team.assignPositions"), title, this));
    column->addWidget(teamLabel(teamText("team.positionsSheetHint"), theme.texts.bodySmall, this,
        theme.scheme.onSurfaceVariant));

    // Groups in the order of their first position; positions in catalogue order inside.
    std::vector<std::pair<QString, std::vector<const PlayerPosition*>>> groups;
    // Walks the member, as the parameter was moved from. The groups keep pointers into m_catalog,
    // which must not change while they are in use. Groups met as Defence, Attack, Defence come out
    // as Defence, Attack; positions without a group gather under an empty name, which gets no
    // heading below.
    for (const PlayerPosition& position : m_catalog) {
        const QString group = position.group ? position.group() : QString();
        auto found = std::find_if(
            groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == group; });
        if (found == groups.end()) {
            groups.push_back({ group, {} });
            // push_back may move the whole vector, so the iterator is taken afresh for the new
            // entry.
            found = std::prev(groups.end());
        }
        found->second.push_back(&position);
    }
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(area);
    auto* groupsColumn = new QVBoxLayout(list);
    groupsColumn->setContentsMargins(0, 8, 0, 8);
    groupsColumn->setSpacing(8);
    QColor picked = theme.scheme.primary;
    picked.setAlphaF(0.16);
    // The ink is computed for the same 0.16 tint that paints the background; a change to one alpha
    // needs the other.
    const QString chipStyle
        = QStringLiteral("QPushButton:checked { background: %1; color: %2; border: 1px solid %3; "
                         "font-weight: 600; }")
              .arg(picked.name(QColor::HexArgb),
                  theme.readableInkOnTint(theme.scheme.primary, 0.16).name(),
                  theme.scheme.primary.name());
    for (const auto& [group, positions] : groups) {
        if (!group.isEmpty()) {
            ThemeTextStyle heading = theme.texts.titleSmall;
            heading.weight = 600;
            QLabel* title = teamLabel(group, heading, list);
            markAsHeading(title);
            groupsColumn->addWidget(title);
        }
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        int at = 0;
        for (const PlayerPosition* position : positions) {
            // Copied because the click handler outlives this loop and its local groups.
            const QString code = position->code;
            QPushButton* chip = teamButton(
                code + QStringLiteral(" · ") + (position->label ? position->label() : QString()),
                "outlined", list);
            chip->setObjectName(QStringLiteral("positionChip"));
            chip->setCheckable(true);
            // A picked position reads as picked: the theme's outlined button has no look of its
            // own for that.
            chip->setStyleSheet(chipStyle);
            chip->setChecked(m_selected.contains(code));
            // `clicked` comes from user presses, not from setChecked(), so neither the initial
            // state nor the update in toggle() calls back into toggle().
            QObject::connect(chip, &QPushButton::clicked, this, [this, code] { toggle(code); });
            // Fills rows of three from the left: the fifth chip of a group has `at` 4 and lands in
            // row 1, column 1. The count starts again for each group, which has its own grid.
            grid->addWidget(chip, at / kChipColumns, at % kChipColumns);
            m_chips.emplace_back(code, chip);
            ++at;
        }
        groupsColumn->addLayout(grid);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    groupsColumn->addStretch(1);
    area->setWidget(list);
    // The list scrolls on the sheet's own ground.
    leaveScrollUnpainted(area);
    column->addWidget(area, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = teamButton(teamText("general.cancel"), "text", this);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { popModalOf(this); });
    buttons->addWidget(m_cancel);
    m_save = teamButton(teamText("general.save"), "filled", this);
    // The progress mark sits in a layout inside the button, centred where the label goes;
    // setSaving() shows one or the other.
    auto* inside = new QHBoxLayout(m_save);
    inside->setContentsMargins(0, 0, 0, 0);
    m_busy = new ProgressMark(16, m_save);
    m_busy->hide();
    inside->addWidget(m_busy, 0, Qt::AlignCenter);
    QObject::connect(m_save, &QPushButton::clicked, this, [this] { runTeamAction(save()); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    setMinimumHeight(360);
}

QPushButton* MemberPositionSheet::chipOf(const QString& code) const
{
    for (const auto& [chipCode, chip] : m_chips) {
        if (chipCode == code)
            return chip;
    }
    // Null is an ordinary answer here: picked codes from outside the catalogue have no chip.
    return nullptr;
}

void MemberPositionSheet::toggle(const QString& code)
{
    if (m_selected.contains(code))
        m_selected.remove(code);
    else
        m_selected.insert(code);
    // The set decides and the chip follows. After a press Qt has already flipped the chip and this
    // changes nothing; it matters when toggle() is called without one.
    if (QPushButton* chip = chipOf(code))
        chip->setChecked(m_selected.contains(code));
}

void MemberPositionSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    // The label is emptied so the progress mark stands alone in the button, and is put back when
    // saving ends.
    m_save->setText(saving ? QString() : teamText("general.save"));
    m_busy->setVisible(saving);
    m_busy->setRunning(saving);
}

// Stores the picks, then closes the sheet and reports success. The sheet may go away while the
// store is awaited, so whatever is needed afterwards is taken beforehand and members are touched
// again only once `shown` has been checked.
Task<void> MemberPositionSheet::save()
{
    // A second call during a running save ends here, so one sheet never has two writes under way.
    if (m_saving)
        co_return;
    setSaving(true);
    const StillShown shown(this);
    // Taken before the wait and the pop, because the message appears when the sheet has already
    // been popped.
    AppSnack snack = AppSnack::of(m_snackContext ? m_snackContext : this);
    // The shared pointer keeps the notifier alive across the wait, even if the sheet is gone by
    // then.
    const std::shared_ptr<MemberPositions> positions
        = m_container->notifier(memberPositionsProvider);
    bool failed = false;
    try {
        // Nothing picked removes the member's assignment instead of storing one with an empty
        // list.
        if (m_selected.isEmpty()) {
            Task<void> clearing = positions->clearPositions(m_member.userId());
            co_await clearing;
        } else {
            MemberPositionAssignment::Fields fields;
            fields.teamId = m_member.teamId();
            fields.userId = m_member.userId();
            fields.sport = m_activityId;
            fields.positionCodes = positionCodesInOrder(m_selected);
            Task<void> assigning = positions->assignPositions(MemberPositionAssignment(fields));
            co_await assigning;
        }
    } catch (...) {
        // Only noted here: the sheet may be gone by now, so reacting has to wait for the check
        // below.
        failed = true;
    }
    // With the sheet gone, both outcomes end silently; the write itself has already finished.
    if (!shown)
        co_return;
    if (failed) {
        // The sheet stays open with its picks and working buttons, so the user can try again.
        setSaving(false);
        co_return;
    }
    // From here on only the local `snack` is used, no member, since popping may end the sheet's
    // life.
    popModalOf(this);
    snack.show(AppSnackKind::success, teamText("team.positionsSaved"));
}

} // namespace velmora
