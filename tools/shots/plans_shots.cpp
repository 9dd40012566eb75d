// The "plans" group: the outline editor's list (with rows, folded while a header is lifted, a
// section without steps), the block sheet (new, with sides), the sides sheet, the sides editor
// without sides, the read-only outline, the difficulty chips, the staging strip and the step
// sheet of a free step and of a team play.
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/training_plan_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/team_members.h"
#include "domain/planning/plan_outlines.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_block_sheet.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_sides_editor.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/plans/plan_step_staging.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace plans_shots {

using Item = TrainingPlanItem;

Item item(const char* uid, int64_t order, int64_t minutes, int64_t difficulty = 3)
{
    return Item({ .teamStrategyId = QStringLiteral("ts-") + uid,
        .order = order,
        .difficulty = difficulty,
        .estimatedMinutes = minutes,
        .uid = QString::fromLatin1(uid) });
}

QString playName(const Item& i)
{
    if (i.uid() == QLatin1String("a"))
        return QStringLiteral("Rondo 4v2");
    if (i.uid() == QLatin1String("b"))
        return QStringLiteral("Overlap on the left");
    if (i.uid() == QLatin1String("c"))
        return QStringLiteral("Corner routine <near post>");
    return QStringLiteral("Pressing trap");
}

// A play's row as the plan editors draw one: position, name, minutes and difficulty chip.
QWidget* playRow(const Item& i, int position, QWidget* handle = nullptr)
{
    auto* row = new QWidget();
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 8, 8);
    auto* number = new QLabel(QString::number(position), row);
    number->setFixedWidth(28);
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);
    layout->addWidget(plainLabel(playName(i), row), 1);
    layout->addWidget(plainLabel(planMinutesText(i.estimatedMinutes()), row));
    layout->addWidget(new DifficultyChip(i.difficulty(), currentTheme().scaffoldBackground, row));
    if (handle)
        layout->addWidget(handle);
    return row;
}

PlanSide side(
    const char* id, const char* bib, const char* name, QStringList members, QStringList guests = {})
{
    return PlanSide({ .id = id, .bib = bib, .name = name, .memberIds = members, .guests = guests });
}

const std::vector<PlanRosterPlayer> kRoster { { "u1", "Ana", 1 }, { "u2", "Ben", 2 },
    { "u3", "Caro", 3 }, { "u4", "Dev", std::nullopt }, { "u5", "Eli", 4 }, { "me", "Fay", 2 } };

TrainingPlan samplePlan()
{
    const PlanBlock warm({ .id = "warm",
        .title = "Warm-up",
        .note = "Short and sharp: two touches, <b>no</b> slide tackles.",
        .entries = { "jog", "a" },
        .freeSteps = { PlanFreeStep({ .id = "jog",
            .title = "Jog and stretch",
            .minutes = 8,
            .notes = "Around the pitch" }) } });
    const PlanBlock stations({ .id = "stations",
        .title = "Stations",
        .simultaneous = true,
        .entries = { "b", "c" },
        .sides = { side("s1", "orange", "", { "u1", "u2" }),
            side("s2", "blue", "Reds", { "u3", "me" }, { "Guest Gil" }) } });
    const PlanBlock game({ .id = "game",
        .entries = { "water", "d" },
        .freeSteps = { PlanFreeStep({ .id = "water", .title = "  ", .minutes = 0 }) } });
    return TrainingPlan({ .id = "p",
        .name = "Tuesday session",
        .items
        = { item("a", 0, 12, 2), item("b", 1, 15, 3), item("c", 2, 10, 4), item("d", 3, 20, 5) },
        .layout = PlanLayout({ .blocks = { warm, stations, game } }) });
}

std::vector<state::Override> overrides()
{
    std::vector<state::Override> out;
    out.push_back(currentUserIdProvider.overrideWithValue(std::optional<QString>("me")));
    out.push_back(memberDisplayLabelProvider.overrideWith(
        [](state::Ref&, const std::optional<QString>& id) -> QString {
            if (id == QStringLiteral("me"))
                return QStringLiteral("You");
            for (const auto& p : kRoster) {
                if (id && p.userId == *id)
                    return p.label;
            }
            return id == QStringLiteral("me") ? QStringLiteral("You") : id.value_or(QString());
        }));
    return out;
}

// A page of the window: a scrolling column on the surface.
QWidget* page(QWidget* content)
{
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(40, 24, 40, 24);
    column->addWidget(content);
    column->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// A sheet's look over a dimmed page, without a navigator: the frame at the bottom.
QWidget* sheetScene(QWidget* content)
{
    auto* backdrop = new QWidget();
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, QColor(0x55, 0x55, 0x55));
    backdrop->setPalette(palette);
    auto* column = new QVBoxLayout(backdrop);
    column->setContentsMargins(0, 60, 0, 0);
    column->addStretch(1);
    column->addWidget(new AppSheetFrame(content, std::nullopt, backdrop));
    return backdrop;
}

int runPlansGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* scenes[]
        = { "outline-editor", "outline-folded", "outline-empty-section", "block-sheet-new",
              "block-sheet-sides", "sides-sheet", "sides-editor-empty", "outline-readonly",
              "difficulty-chips", "staging-strip", "step-sheet-free", "step-sheet-play" };
    for (const char* name : scenes) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        state::ProviderContainer container(overrides());
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        const TrainingPlan plan = samplePlan();
        const auto outline = TrainingPlanOutline::outline(plan);

        if (scene.startsWith(QStringLiteral("outline-"))
            && scene != QStringLiteral("outline-readonly")) {
            auto rows = rowsOf(outline);
            if (scene == QStringLiteral("outline-empty-section")) {
                rows.push_back(
                    PlanRow<Item>::header(PlanBlock({ .id = "new", .title = "Finishing" })));
                rows.push_back(PlanRow<Item>::end("new"));
            }
            auto* list = new PlanOutlineList({});
            showPlanRows<Item>(
                *list, rows, &TrainingItemFunctions::minutes, [list](const Item& i, int position) {
                    return playRow(i, position, new PlanDragHandle(list));
                });
            window.setCentralWidget(page(list));
            window.show();
            shots::settleFrames(scheduler);
            if (scene == QStringLiteral("outline-folded")) {
                list->startDrag(PlanRowsX::headerIndexOf(rows, "stations"));
                list->dragTo(QPoint(200, 40));
                // The folded rows close once the column is laid out again; the pointer's next
                // move places the drop line among them.
                shots::settleFrames(scheduler);
                list->dragTo(QPoint(200, 44));
                shots::settleFrames(scheduler);
            }
        } else if (scene == QStringLiteral("block-sheet-new")) {
            window.setCentralWidget(
                sheetScene(new PlanBlockSheet(PlanBlock::create(), true, kRoster)));
        } else if (scene == QStringLiteral("block-sheet-sides")) {
            window.setCentralWidget(
                sheetScene(new PlanBlockSheet(plan.layout()->blocks()[1], false, kRoster)));
        } else if (scene == QStringLiteral("sides-sheet")
            || scene == QStringLiteral("sides-editor-empty")) {
            auto* content = new QWidget();
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(20, 8, 20, 16);
            const bool empty = scene == QStringLiteral("sides-editor-empty");
            auto* editor = new PlanSidesEditor(
                empty ? std::vector<PlanSide> {} : plan.layout()->blocks()[1].sides(), kRoster, {},
                content);
            editor->setOnChanged(
                [editor](std::vector<PlanSide> s) { editor->setSides(std::move(s)); });
            column->addWidget(editor);
            column->addStretch(1);
            window.setCentralWidget(sheetScene(content));
        } else if (scene == QStringLiteral("outline-readonly")) {
            auto* column = new QWidget();
            auto* layout = new QVBoxLayout(column);
            layout->setSpacing(8);
            for (QWidget* view : planOutlineWidgets<Item>(
                     container, outline, &TrainingItemFunctions::minutes, [](const PlanBlock&) {},
                     [](const Item&i, int position) { return playRow(i, position); }))
                layout->addWidget(view);
            window.setCentralWidget(page(column));
        } else if (scene == QStringLiteral("step-sheet-free")) {
            window.setCentralWidget(sheetScene(new PlanStepSheet({ .heading = "Free step",
                .step = { .title = "Water break", .notes = "Two litres each", .minutes = 5 },
                .forFreeStep = true })));
        } else if (scene == QStringLiteral("step-sheet-play")) {
            // A team play with two views, opened on its notes; 45 minutes stretch the slider.
            window.setCentralWidget(sheetScene(new PlanStepSheet({ .heading = "Lineout: front ball",
                .step = { .notes = "Call it early",
                    .difficulty = 4,
                    .minutes = 45,
                    .presetId = QString("attack") },
                .views
                = PlanStepViews { { VisibilityPreset({ .id = "attack", .name = "Attack only" }),
                                      VisibilityPreset({ .id = "all", .name = "Everyone" }) },
                    true },
                .canDuplicate = true,
                .focus = PlanStepField::notes })));
        } else if (scene == QStringLiteral("staging-strip")) {
            // A team play with its view removed, one with a chosen view, one still decrypting,
            // a personal play and a free step.
            const std::vector<VisibilityPreset> presets { VisibilityPreset(
                { .id = "attack", .name = "Attack only" }) };
            const PlanStepViews known { presets, true };
            auto* column = new QWidget();
            auto* layout = new QVBoxLayout(column);
            layout->setSpacing(14);
            layout->addWidget(new PlanStepStaging({ .notes = "Watch the <i>third</i> man",
                                                      .difficulty = 4,
                                                      .minutes = 12,
                                                      .presetId = QString("gone") },
                true, known, {}));
            layout->addWidget(new PlanStepStaging(
                { .difficulty = 2, .minutes = 15, .presetId = QString("attack") }, true, known,
                {}));
            layout->addWidget(new PlanStepStaging(
                { .minutes = 20, .presetId = QString("attack") }, true, PlanStepViews {}, {}));
            layout->addWidget(
                new PlanStepStaging({ .difficulty = 5, .minutes = 33 }, true, std::nullopt, {}));
            layout->addWidget(new PlanStepStaging(
                { .notes = "Two litres", .minutes = 5 }, false, std::nullopt, {}));
            window.setCentralWidget(page(column));
        } else {
            auto* row = new QWidget();
            auto* layout = new QHBoxLayout(row);
            for (int d = 0; d <= 6; ++d)
                layout->addWidget(new DifficultyChip(d, currentTheme().scaffoldBackground, row));
            layout->addStretch(1);
            window.setCentralWidget(page(row));
        }
        window.show();
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 2, true);
    }
    return 0;
}

} // namespace plans_shots

// The plan outline's scenes; "plans" is the planner's group.
VELMORA_SHOT_GROUP("plan-outline", plans_shots::runPlansGroup);

} // namespace velmora
