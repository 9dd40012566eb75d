/*
 * Supplies the building blocks of the planner screens: page frame, tappable card, dialogs, type
 * and schedule controls, and the objectives editor. The dialogs are coroutines that wait on
 * openPlannerDialog, which deletes the dialog on closing, so their input is copied into shared
 * values before the answer arrives. Controls report through callbacks and leave the data to their
 * owner; PlanObjectivesCard is such an owner, changing its string list and then rebuilding the
 * rows from it. Code that resumes after a wait first checks that its widget still exists.
 */
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/widgets/foundation/contrast_card.h"

#include "presentation/widgets/plans/plan_notes_field.h"

#include "i18n/date_skeleton.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_table.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_step_sheet.h"

#include "core/async/task.h"
#include "core/text.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

QString plannerText(const char* keyPath)
{
    return browserText(keyPath);
}

QString plannerText(const char* keyPath, const i18n::TextArgs& args)
{
    return browserText(keyPath, args);
}

QString planTypeName(TrainingPlanType type)
{
    switch (type) {
    case TrainingPlanType::match:
        return plannerText("training.typeMatch");
    case TrainingPlanType::review:
        return plannerText("training.typeReview");
    case TrainingPlanType::training:
        // Training leaves the switch and shares the final return, so a value outside the three
        // cases is also named as training. The switch has no default, which lets the compiler warn
        // when an enum value is added.
        break;
    }
    return plannerText("training.typeTraining");
}

QString planDayText(const DateTime& at)
{
    return i18n::formatDateSkeleton(at, u"yMMMEd");
}

QString planScheduleText(const DateTime& at)
{
    // The "j" in the skeleton stands for the locale's preferred hour cycle, so the same moment can
    // read as 18:30 or 6:30 PM.
    return planDayText(at) + u' ' + i18n::formatDateSkeleton(at, u"jm");
}

// Picks the accent for the type, then derives container colours for the ground the badge lies on.
// Pass the colour actually behind the badge, since the result depends on it.
ContainerColours planTypeColours(TrainingPlanType type, const QColor& ground)
{
    const AppTheme& theme = currentTheme();
    const QColor accent = type == TrainingPlanType::match ? theme.scheme.tertiary
        : type == TrainingPlanType::review                ? theme.scheme.secondary
                                                          : theme.scheme.primary;
    return Tones::containerOn(accent, ground);
}

PlanTypeBadge::PlanTypeBadge(
    TrainingPlanType type, const ContainerColours& colours, QWidget* parent)
    : QLabel(planTypeName(type), parent)
{
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { %1 border-radius: 4px;"
                                 " padding: 2px 6px; font-size: 11px; font-weight: 600; }")
                      .arg(Tones::containerRules(colours)));
    // Maximum keeps the badge from growing past its text when a layout has width to spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Name, button role, cursor and focus are set for both looks. A plain card then returns without
// object name, style sheet or raised effect, so a subclass can set its own.
PlanTapCard::PlanTapCard(
    const QString& name, std::function<void()> onTap, QWidget* parent, Look look)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    const AppTheme& theme = currentTheme();
    setAccessibleName(name);
    markAsOneButton(this, [this] { tap(); });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (look == Look::plain)
        return;
    setObjectName(QStringLiteral("planTapCard"));
    setStyleSheet(QStringLiteral("#planTapCard { border: 1px solid %1; border-radius: 12px;"
                                 " background: %2;%3 }")
                      .arg(theme.scheme.outlineVariant.name(), theme.scheme.surfaceContainer.name(),
                          cardBorderRule()));
    raiseContrastCard(this);
}

// Mouse, keyboard and the accessible button action all end here. An empty callback makes the tap
// do nothing. Nothing may touch a member after run(), because the card may be gone by then.
void PlanTapCard::tap()
{
    if (!m_onTap)
        return;
    const auto run = m_onTap; // the tap may delete the card
    run();
}

void PlanTapCard::mousePressEvent(QMouseEvent* event)
{
    // Remembers whether the left button started the press; a press with another button clears the
    // flag. Accepting the event keeps it from travelling on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PlanTapCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press and a left release inside the card, so dragging off before letting
    // go cancels it. The flag is cleared and the event accepted before tap(), which may delete the
    // card.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tapped)
        tap();
}

void PlanTapCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Auto-repeat is excluded so that holding the key down runs the action once. Repeats and other
    // keys go to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !event->isAutoRepeat()) {
        event->accept();
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Builds a title bar with an action row at its right, and below it an empty content layout that
// setBody fills. The back action leaves the screen through the router, which is kept as a plain
// pointer and must outlive the page.
PlannerPage::PlannerPage(state::ProviderContainer& container, routing::AppRouter& router,
    const QString& objectName, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 12, 0);
    row->addWidget(makeTitleBar(
                       bar, QString(), [this] { leaveScreen(*m_router); }, &m_title),
        1);
    // m_title is filled in by makeTitleBar through its last argument, so this line has to come
    // after that call.
    m_title->setTextFormat(Qt::PlainText);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    row->addLayout(m_actions);
    outer->addWidget(bar);
    m_barShadow = ScrolledBarShadow::attach(bar);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content, 1);
}

QString PlannerPage::title() const
{
    return m_title->text();
}

void PlannerPage::setTitle(const QString& title)
{
    m_title->setText(title);
}

// Empties the action row so that it can be filled anew. takeAt hands over the layout item, which
// is deleted here, but the widget stays a child of the page. It is hidden at once and deleted
// later, so a button may trigger this from its own click.
void PlannerPage::clearActions()
{
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The tooltip doubles as the accessible name, because the button shows nothing but a glyph.
// onClick must hold a callable, as it is run without a test for empty. The returned button belongs
// to the page and lives until clearActions removes it.
QWidget* PlannerPage::addAction(
    const QString& tooltip, char32_t icon, std::function<void()> onClick)
{
    auto* button = new QToolButton(this);
    // The glyph in the font of its form (outlined, rounded ...).
    button->setFont(iconFont(22, formOf(icon)));
    button->setText(glyphText(icon));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, button, [onClick] { onClick(); });
    m_actions->addWidget(button);
    return button;
}

// The page takes ownership of the widget. A later clearActions deletes it along with the buttons,
// so callers should not keep the pointer beyond that.
void PlannerPage::addActionWidget(QWidget* action)
{
    action->setParent(this);
    m_actions->addWidget(action);
}

// Swaps the page's content and takes ownership of the new body. Pass a different widget from the
// one shown, because the old one is scheduled for deletion. Deletion is deferred, so a control
// inside the old body may start the swap.
void PlannerPage::setBody(QWidget* body)
{
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = body;
    body->setParent(this);
    m_content->addWidget(body, 1);
    // setParent hides a widget, so the body is shown explicitly. The bar's shadow is then pointed
    // at the new body in place of the old one.
    body->show();
    m_barShadow->followIn(body);
}

// The stretches above and below centre the text vertically, while the alignment centres its lines.
// The holder is returned without being placed in the page's layout; that is left to the caller.
QWidget* PlannerPage::centredText(const QString& text)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    auto* label = new QLabel(text, holder);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Centred across the page; a wrapped label would otherwise shrink to its narrowest.
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    return holder;
}

// Opens the dialog and returns a task that gives true when it was accepted. The layout, its fields
// and the window title must be in place beforehand, since the heading is built from them here.
// WA_DeleteOnClose means the dialog and its fields may be gone when the caller resumes, so callers
// keep their input elsewhere.
Task<bool> openPlannerDialog(QDialog* dialog)
{
    Completer<bool> done;
    const AppTheme& theme = currentTheme();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    paintRoundedDialogGround(dialog, 28);
    // Modality has to be set before the dialog is shown; Qt does not apply a change to a visible
    // window.
    dialog->setWindowModality(Qt::WindowModal);
    // The title is drawn inside: a dialog shown without a window frame has no title bar.
    if (auto* column = qobject_cast<QBoxLayout*>(dialog->layout());
        column && !dialog->windowTitle().isEmpty()) {
        auto* title = new QLabel(dialog->windowTitle(), dialog);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(theme.texts.titleLarge.font());
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
        title->setPalette(palette);
        // Index 0 puts the title above whatever the caller has already added, and the spacing at
        // index 1 separates the two. A dialog whose layout is not a box layout, or which has no
        // title, skips this block.
        column->insertWidget(0, title);
        column->insertSpacing(1, 8);
    }
    // Clear of the rounded corners.
    if (QLayout* column = dialog->layout())
        column->setContentsMargins(24, 24, 24, 16);
    // finished is emitted for accepting and for rejecting, so both complete the task. The
    // completer is captured by value because this function returns while the dialog is still open.
    // Connecting before the dialog opens ensures that no answer is missed.
    QObject::connect(dialog, &QDialog::finished, dialog,
        [done](int result) { done.complete(result == QDialog::Accepted); });
    (void)openDialog(*dialog);
    return done.task();
}

namespace {

// Cancel, a text button, then the action (of `okKind`, else the theme's default button) at the
// row's end, whatever order the style would give a button box.
QWidget* okCancel(QDialog* dialog, const QString& okText, const char* okKind = nullptr)
{
    auto* buttons = new QWidget(dialog);
    buttons->setObjectName(QStringLiteral("dialogActions"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new QPushButton(plannerText("general.cancel"), buttons);
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise become the
    // button that Enter presses. With this off, Enter stays with the action button.
    cancel->setAutoDefault(false);
    cancel->setCursor(Qt::PointingHandCursor);
    row->addWidget(cancel);
    auto* ok = new QPushButton(okText, buttons);
    if (okKind)
        ok->setProperty("buttonKind", QString::fromLatin1(okKind));
    ok->setDefault(true);
    ok->setCursor(Qt::PointingHandCursor);
    row->addWidget(ok);
    // The buttons only accept or reject; the result reaches the waiting coroutine through the
    // dialog's finished signal.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// The calendar day in the device's time zone, not in UTC. For example, 23:30 UTC on 4 May is 5 May
// at UTC+2.
QDate localDay(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

} // namespace

// An empty initial text means adding, anything else editing; this selects the title and the button
// text. Cancelling gives none, and so does a text that trims to nothing, so emptying the field
// does not erase an objective.
Task<std::optional<QString>> showObjectiveDialog(QWidget* context, const QString& initial)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("objectiveDialog"));
    const bool editing = !initial.isEmpty();
    dialog->setWindowTitle(
        plannerText(editing ? "training.editObjective" : "training.addObjective"));
    auto* column = new QVBoxLayout(dialog);
    auto* field = new QLineEdit(initial, dialog);
    field->setPlaceholderText(plannerText("training.objectiveHint"));
    field->setAccessibleName(plannerText("training.objectives"));
    field->selectAll();
    // Wide enough for its whole hint: the size hint holds 17 average letters plus the frame.
    field->ensurePolished();
    // The frame is what remains of the size hint once 17 letters are taken off. With letters 8
    // wide and a size hint of 160, the frame is 160 - 136 = 24; a hint text of 190 then gives a
    // minimum width of 24 + 190 + 4 = 218. Polishing comes first so that the metrics are those of
    // the styled font.
    const QFontMetrics metrics = field->fontMetrics();
    const int frame = field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    field->setMinimumWidth(frame + metrics.horizontalAdvance(field->placeholderText()) + 4);
    column->addWidget(field);
    column->addWidget(
        okCancel(dialog, plannerText(editing ? "general.save" : "general.add"), "filled"));
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // Mirrors the field outside the dialog, since the field may be deleted before the coroutine
    // resumes. It starts as the initial text because textChanged reports only changes; saving
    // without typing then returns the old text.
    auto text = std::make_shared<QString>(initial);
    QObject::connect(
        field, &QLineEdit::textChanged, dialog, [text](const QString& t) { *text = t; });
    field->setFocus();
    const bool accepted = co_await openPlannerDialog(dialog);
    const QString trimmed = trimText(*text);
    if (!accepted || trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

QLabel* plannerMuted(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                             .arg(currentTheme().scheme.onSurfaceVariant.name()));
    return label;
}

QLabel* plannerHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QPushButton* plannerTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("buttonKind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    // The placeholders are out of order: %1 is the text colour, %2 the hover ground and %3 the
    // disabled ink. Keep the arg() order in step when editing the rules.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none;"
                       " color: %1; padding: 4px 8px; font-weight: 600; }"
                       " QPushButton:disabled { color: %3; }"
                       " QPushButton:hover { background: %2; border-radius: 6px; }")
            .arg(currentTheme().accentText().name(),
                currentTheme().scheme.surfaceContainerHigh.name(),
                currentTheme().scheme.outline.name()));
    return button;
}

// A row of checkable buttons without a button group: setType is what keeps exactly one of them
// checked.
PlanTypeSegments::PlanTypeSegments(
    TrainingPlanType initial, std::function<void(TrainingPlanType)> onChoose, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This order must match the numeric values of the enum, because setType compares a button's
    // position with int(type). A type of value 1, for instance, checks the second button.
    for (TrainingPlanType type :
        { TrainingPlanType::training, TrainingPlanType::match, TrainingPlanType::review }) {
        auto* segment = new QPushButton(planTypeName(type), this);
        segment->setCheckable(true);
        segment->setChecked(type == initial);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 6px 14px; }"
                           " QPushButton:!checked { background: transparent; color: %4; }"
                           " QPushButton:checked { background: %2; color: %3; }")
                .arg(theme.scheme.outline.name(), theme.scheme.primary.name(),
                    theme.scheme.onPrimary.name(), theme.scheme.onSurface.name()));
        // A click toggles a checkable button, so clicking the chosen segment would uncheck it;
        // setType puts the check back. onChoose also runs when the type was already chosen.
        QObject::connect(segment, &QPushButton::clicked, this, [this, type, onChoose] {
            setType(type);
            if (onChoose)
                onChoose(type);
        });
        m_buttons.push_back(segment);
        row->addWidget(segment);
    }
    row->addStretch(1);
}

// Changes the display without calling onChoose, since setChecked does not emit clicked. Owners can
// therefore set the type from code without a callback loop.
void PlanTypeSegments::setType(TrainingPlanType type)
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(int(i) == int(type));
}

// Shows a schedule but does not store one: picking and clearing are passed to the owner, who then
// calls showSchedule. The main button has no text until the first such call, so make one after
// construction, also for an empty schedule.
PlanScheduleField::PlanScheduleField(
    std::function<void()> onPick, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    m_button->setIcon(iconOfGlyph(ShellIcons::calendarToday, theme.scheme.onSurfaceVariant, 20));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 10px;"
                       " background: transparent; color: %2;"
                       " border: 1px solid %1; border-radius: 10px; }")
            .arg(theme.scheme.outlineVariant.name(), theme.scheme.onSurface.name()));
    QObject::connect(m_button, &QPushButton::clicked, this, [onPick] {
        if (onPick)
            onPick();
    });
    row->addWidget(m_button, 1);
    m_clear = plannerTextButton(QString(), this);
    m_clear->setIcon(iconOfGlyph(ShellIcons::close, theme.accentText(), 18));
    m_clear->setToolTip(plannerText("general.remove"));
    m_clear->setAccessibleName(plannerText("general.remove"));
    QObject::connect(m_clear, &QPushButton::clicked, this, [onClear] {
        if (onClear)
            onClear();
    });
    row->addWidget(m_clear);
}

void PlanScheduleField::showSchedule(const std::optional<DateTime>& at)
{
    // Without a schedule the button invites to set one, and the clear button is hidden as there is
    // nothing to remove.
    m_button->setText(at ? planScheduleText(*at) : plannerText("training.setScheduleDate"));
    m_clear->setVisible(at.has_value());
}

// Reads the editor's arguments by name. A missing argument and an empty string both count as none,
// so callers have one case to test.
PlanEditorQuery PlanEditorQuery::of(const routing::ScreenArguments& arguments)
{
    const auto text = [&](const char* name) {
        const QVariant v = arguments.value(QString::fromLatin1(name));
        return v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString())
                                                      : std::nullopt;
    };
    // The date arrives as text and is parsed only when present; otherwise it stays empty.
    PlanEditorQuery query { .id = text("planId"), .copy = text("copyFromPlanId"), .date = {} };
    if (const auto iso = text("date"))
        query.date = DateTime::tryParse(*iso);
    return query;
}

// Opens the step sheet in its free step form and passes on just the edited step, or none when the
// sheet gave no result. Heading and step are taken by value, so they belong to the coroutine and
// can be moved into the options.
Task<std::optional<PlanStep>> openFreeStepSheet(
    QWidget* context, QString heading, PlanStep step, std::optional<PlanStepField> focus)
{
    PlanStepSheet::Options options {
        .heading = std::move(heading), .step = std::move(step), .forFreeStep = true, .focus = focus
    };
    const std::optional<PlanStepSheet::Result> edited
        = co_await PlanStepSheet::open(context, std::move(options));
    co_return edited ? std::optional<PlanStep>(edited->step) : std::nullopt;
}

// Moves one entry; `to` is its position after it has been taken out. With A, B, C, moving 0 to 2
// leaves B, C and inserts A at 2, giving B, C, A. A target of 9 is clamped to 2 with the same
// result. A bad `from` changes nothing, which also covers an empty list.
void reorderObjectives(QStringList& objectives, int from, int to)
{
    if (from < 0 || from >= objectives.size())
        return;
    const QString moved = objectives.takeAt(from);
    objectives.insert(std::clamp(to, 0, int(objectives.size())), moved);
}

// Displays objectives and reports reorder, edit and remove by index. It holds no copy of the list
// to change: the owner edits its own and calls setObjectives again.
PlanObjectivesList::PlanObjectivesList(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("planObjectives"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Objectives are plain rows: the outline list's drag with handle and drop index serves them.
    m_list = new PlanOutlineList({ .onReorder =
                                         [this](int from, int to) {
                                             if (m_callbacks.reorder)
                                                 m_callbacks.reorder(from, to);
                                         } },
        this);
    column->addWidget(m_list);
    m_empty = new QLabel(plannerText("training.noObjectivesYet"), this);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                               .arg(currentTheme().scheme.onSurfaceVariant.name()));
    column->addWidget(m_empty);
}

// Replaces the rows with a fresh set, one for each text. The index in the key means that a moved
// text gets a new key: "0:Warm-up" becomes "1:Warm-up" when it drops one place.
void PlanObjectivesList::setObjectives(const QStringList& objectives)
{
    std::vector<PlanListRow> rows;
    for (int i = 0; i < objectives.size(); ++i) {
        PlanListRow row;
        row.kind = PlanListRow::Kind::step;
        // Equal texts at different places keep distinct rows.
        row.key = QString::number(i) + u':' + objectives[i];
        // The closure copies the text because it may run after `objectives` is gone. The drag
        // index it receives is the zero-based place reported to the callbacks, while the number
        // shown is one higher.
        row.build = [this, text = objectives[i]](int, int dragIndex) -> QWidget* {
            const AppTheme& theme = currentTheme();
            auto* card = new PlanTapCard(
                text,
                [this, dragIndex] {
                    if (m_callbacks.edit)
                        m_callbacks.edit(dragIndex);
                },
                nullptr);
            // Replaces the object name and style sheet from PlanTapCard, whose rules are bound to
            // the old name. The name and the selector below must stay equal, or the border is
            // lost.
            card->setObjectName(QStringLiteral("planObjectiveRow"));
            card->setStyleSheet(
                QStringLiteral("#planObjectiveRow { border: 1px solid %1; border-radius: 10px; }")
                    .arg(theme.scheme.outlineVariant.name()));
            auto* line = new QHBoxLayout(card);
            line->setContentsMargins(10, 6, 6, 6);
            line->addWidget(planRowNumber(dragIndex + 1, 28, card));
            auto* title = new QLabel(text, card);
            title->setTextFormat(Qt::PlainText);
            title->setWordWrap(true);
            line->addWidget(title, 1);
            // The tool button handles its own mouse events, so pressing it does not also tap the
            // card and open the editor. The title label lets them through to the card.
            auto* remove = new QToolButton(card);
            remove->setAutoRaise(true);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setIcon(iconOfGlyph(0xE15D, theme.scheme.onSurfaceVariant, 20));
            remove->setIconSize(QSize(20, 20));
            remove->setToolTip(plannerText("general.remove"));
            remove->setAccessibleName(plannerText("general.remove"));
            QObject::connect(remove, &QToolButton::clicked, remove, [this, dragIndex] {
                if (m_callbacks.remove)
                    m_callbacks.remove(dragIndex);
            });
            line->addWidget(remove);
            line->addWidget(new PlanDragHandle(m_list, card));
            return card;
        };
        rows.push_back(std::move(row));
    }
    m_list->setRows(std::move(rows), {});
    // The list and the hint for an empty one swap places, so one of them is visible at a time.
    m_list->setVisible(!objectives.isEmpty());
    m_empty->setVisible(objectives.isEmpty());
}

// The end of the chain for tasks started from a signal or callback, where nobody awaits them. It
// reads the error and drops it, so a failure goes no further.
void plannerIgnore(const Task<void>& done)
{
    (void)done.error();
}

// Appends the label and field pairs to the column and returns pointers to the two inputs. The
// widgets belong to `form`, so the pointers are valid for as long as it keeps them. The labels are
// separate widgets, which is why the inputs get accessible names of their own.
PlanNameFields addPlanNameFields(QVBoxLayout* column, QWidget* form, const char* nameKey,
    const char* hintKey, const QString& name, const QString& description)
{
    PlanNameFields fields;
    column->addWidget(new QLabel(plannerText(nameKey), form));
    fields.name = new QLineEdit(name, form);
    fields.name->setPlaceholderText(plannerText(hintKey));
    fields.name->setAccessibleName(plannerText(nameKey));
    column->addWidget(fields.name);
    column->addWidget(new QLabel(plannerText("training.description"), form));
    // One line when empty, growing with its text to three.
    fields.description = new PlanNotesField(3, form);
    fields.description->setPlainText(description);
    fields.description->setPlaceholderText(plannerText("training.descriptionHint"));
    fields.description->setAccessibleName(plannerText("training.description"));
    column->addWidget(fields.description);
    return fields;
}

// Owns the objectives and edits them in response to the list's callbacks. Each change goes to
// m_objectives first and then through showObjectives, so the indices in the rows match the stored
// list again.
PlanObjectivesCard::PlanObjectivesCard(QStringList objectives, QWidget* parent)
    : QWidget(parent)
    , m_objectives(std::move(objectives))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(plannerHeading(plannerText("training.objectives"), this), 1);
    auto* addButton = plannerTextButton(plannerText("general.add"), this);
    addButton->setIcon(iconOfGlyph(ShellIcons::add, currentTheme().accentText(), 18));
    addButton->setAccessibleName(plannerText("training.addObjective"));
    QObject::connect(
        addButton, &QPushButton::clicked, addButton, [this] { add().then(plannerIgnore); });
    heading->addWidget(addButton);
    column->addLayout(heading);
    m_list
        = new PlanObjectivesList({ .reorder = [this](int from, int to) { reorder(from, to); },
                                     .edit = [this](int index) { edit(index).then(plannerIgnore); },
                                     .remove = [this](int index) { remove(index); } },
            this);
    column->addWidget(m_list);
    showObjectives();
}

// The flag is shared with coroutines waiting on a dialog. Clearing it here tells them that the
// card is gone.
PlanObjectivesCard::~PlanObjectivesCard()
{
    *m_alive = false;
}

Task<void> PlanObjectivesCard::add()
{
    // The shared flag is copied while the card surely exists. After the wait the local copy is
    // tested first, since reading m_objectives through a destroyed card would be invalid.
    const auto alive = m_alive;
    const std::optional<QString> text = co_await showObjectiveDialog(this);
    if (!*alive || !text)
        co_return;
    m_objectives.push_back(*text);
    showObjectives();
}

Task<void> PlanObjectivesCard::edit(int index)
{
    const auto alive = m_alive;
    // The dialog starts with the current text; value() gives an empty string for an index out of
    // range instead of failing. The range is tested again after the wait, before anything is
    // written.
    const std::optional<QString> text
        = co_await showObjectiveDialog(this, m_objectives.value(index));
    // The list may have changed while the dialog was open.
    if (!*alive || !text || index < 0 || index >= m_objectives.size())
        co_return;
    m_objectives[index] = *text;
    showObjectives();
}

void PlanObjectivesCard::reorder(int from, int to)
{
    reorderObjectives(m_objectives, from, to);
    showObjectives();
}

void PlanObjectivesCard::remove(int index)
{
    // An index outside the list removes nothing, and the rows are merely rebuilt.
    if (index >= 0 && index < m_objectives.size())
        m_objectives.removeAt(index);
    showObjectives();
}

void PlanObjectivesCard::showObjectives()
{
    m_list->setObjectives(m_objectives);
}

namespace {

constexpr char32_t kSectionsGlyph = 0xE8E9;

} // namespace

// The heading row of the programme: a title, a step count and an add button with a menu of three
// entries. The three callbacks are run without a test for empty, so each must hold a callable.
PlanProgrammeHeading::PlanProgrammeHeading(std::function<void()> addStrategies,
    std::function<void()> addFreeStep, std::function<void()> addSection, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("planProgrammeHeading"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(plannerHeading(plannerText("training.outline.programme"), this));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("planStepCount"));
    m_count->setAlignment(Qt::AlignCenter);
    // The tint is the primary colour at 15 percent, and the ink is worked out for the same 0.15;
    // change both together. HexArgb is needed for the ground, as the plain colour name would drop
    // the alpha.
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.15f);
    m_count->setStyleSheet(QStringLiteral("#planStepCount { background: %1; color: %2;"
                                          " border-radius: 9px; padding: 1px 7px; }")
                               .arg(tint.name(QColor::HexArgb),
                                   theme.readableInkOnTint(theme.scheme.primary, 0.15).name()));
    m_count->hide();
    row->addWidget(m_count);
    row->addStretch(1);
    m_add = plannerTextButton(plannerText("general.add"), this);
    m_add->setObjectName(QStringLiteral("planAddButton"));
    m_add->setIcon(iconOfGlyph(ShellIcons::add, theme.accentText(), 18));
    m_menu = new QMenu(m_add);
    m_menu->setObjectName(QStringLiteral("planAddMenu"));
    // The theme is captured by reference, which is fine because this helper runs only inside the
    // constructor. The callback is moved into the connection, which lives as long as the menu.
    const auto entry = [this, &theme](char32_t glyph, const char* key, std::function<void()> run) {
        QAction* action
            = m_menu->addAction(iconOfGlyph(glyph, theme.scheme.onSurface, 18), plannerText(key));
        QObject::connect(action, &QAction::triggered, m_menu, [run = std::move(run)] { run(); });
    };
    entry(ShellIcons::playArrow, "training.outline.addStrategies", std::move(addStrategies));
    entry(ShellIcons::flag, "training.outline.addFreeStep", std::move(addFreeStep));
    entry(kSectionsGlyph, "training.outline.addSection", std::move(addSection));
    // A press on the button while its menu is open closes the menu and does not open it again.
    m_menu->setAttribute(Qt::WA_NoMouseReplay);
    QObject::connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_menu->isVisible()) {
            m_menu->hide();
            return;
        }
        // Below the button, 96 pixels to its left.
        m_menu->popup(m_add->mapToGlobal(QPoint(-96, m_add->height())));
    });
    row->addWidget(m_add);
}

// A count of zero hides the badge instead of showing "0".
void PlanProgrammeHeading::setStepCount(int count)
{
    m_count->setText(QString::number(count));
    m_count->setVisible(count > 0);
}

// The span open to scheduling: 30 days back to 365 days ahead, at the same time of day. From 15
// June 10:20 it starts on 16 May 10:20 and ends on 15 June of the next year, or on 14 June if a
// leap day lies between.
std::pair<DateTime, DateTime> planScheduleBounds(const DateTime& now)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch());
    // Calendar days, not fixed steps of seconds: a change of daylight-saving time in between
    // keeps the wall-clock time.
    return { DateTime::fromMillisecondsSinceEpoch(at.addDays(-30).toMSecsSinceEpoch()),
        DateTime::fromMillisecondsSinceEpoch(at.addDays(365).toMSecsSinceEpoch()) };
}

// Both ends are inclusive, and `first` must not lie after `last`. A moment outside is replaced by
// the nearer end, including its time of day.
DateTime clampedScheduleDay(const DateTime& initial, const DateTime& first, const DateTime& last)
{
    if (initial.isBefore(first))
        return first;
    if (initial.isAfter(last))
        return last;
    return initial;
}

// Asks for a day and then a time in two dialogs, and joins them into one moment. Cancelling either
// gives none, so a half-made choice does not reach the caller.
Task<std::optional<DateTime>> pickPlanSchedule(
    QWidget* context, DateTime initial, DateTime first, DateTime last)
{
    // The context may be deleted while a dialog is open. The QPointer turns null then, and it is
    // tested after both waits, the first time before it becomes the parent of the second dialog.
    const QPointer<QWidget> screen = context;
    // The day first.
    auto* dayDialog = new QDialog(context);
    dayDialog->setObjectName(QStringLiteral("schedulePicker"));
    dayDialog->setWindowTitle(plannerText("training.setScheduleDate"));
    auto* dayColumn = new QVBoxLayout(dayDialog);
    auto* calendar = new QCalendarWidget(dayDialog);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // The limits count as whole local days, so the first and last day can both be chosen in full.
    // An initial date outside them is clamped: a schedule from long ago opens the calendar on the
    // first permitted day.
    calendar->setMinimumDate(localDay(first));
    calendar->setMaximumDate(localDay(last));
    calendar->setSelectedDate(localDay(clampedScheduleDay(initial, first, last)));
    dayColumn->addWidget(calendar);
    dayColumn->addWidget(okCancel(dayDialog, plannerText("general.ok")));
    // Holds the answer outside the dialog, because the calendar may be deleted with it before the
    // coroutine resumes.
    auto day = std::make_shared<QDate>();
    // Read before the dialog's answer is handed on (finished comes before accepted).
    QObject::connect(dayDialog, &QDialog::finished, dayDialog,
        [day, calendar](int) { *day = calendar->selectedDate(); });
    const bool dayChosen = co_await openPlannerDialog(dayDialog);
    if (!dayChosen || !day->isValid() || !screen)
        co_return std::nullopt;

    // Then the time, on the hour and minute of the schedule (of now without one).
    auto* timeDialog = new QDialog(screen.data());
    timeDialog->setObjectName(QStringLiteral("scheduleTimePicker"));
    timeDialog->setWindowTitle(plannerText("training.pickScheduleTime"));
    auto* timeColumn = new QVBoxLayout(timeDialog);
    auto* time = new QTimeEdit(timeDialog);
    time->setAccessibleName(plannerText("training.scheduleTime"));
    // Takes the time from the unclamped initial moment, so moving an old schedule to a new day
    // keeps its hour and minute. Seconds are dropped.
    const QTime from = QDateTime::fromMSecsSinceEpoch(initial.millisecondsSinceEpoch()).time();
    time->setTime(QTime(from.hour(), from.minute()));
    timeColumn->addWidget(time);
    timeColumn->addWidget(okCancel(timeDialog, plannerText("general.ok")));
    auto picked = std::make_shared<QTime>();
    QObject::connect(timeDialog, &QDialog::finished, timeDialog,
        [picked, time](int) { *picked = time->time(); });
    const bool timeChosen = co_await openPlannerDialog(timeDialog);
    if (!timeChosen || !picked->isValid() || !screen)
        co_return std::nullopt;
    // Day and time are joined as local time with the seconds at zero: 5 May and 18:30 become
    // 18:30:00 on that day in the device's time zone. The result is then stored as milliseconds
    // since the epoch.
    const QDateTime at(*day, QTime(picked->hour(), picked->minute()));
    co_return DateTime::fromMillisecondsSinceEpoch(at.toMSecsSinceEpoch());
}

} // namespace velmora
