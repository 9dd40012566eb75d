/*
 * Asks the user for a new template's name, description, activity and group, and hands the answer
 * back as a TemplateCreationResult. show builds the dialog, waits in showBrowserDialog and unpacks
 * the std::any it gives. The create button runs create, which gets a checked result from submitted
 * and finishes with it, while cancel finishes without one. Refused input keeps the dialog open
 * with messages under the fields. The chosen activity also drives the half-field row, whose state
 * goes into the result.
 */
#include "presentation/dialogs/create_template_dialog.h"

#include "presentation/dialogs/activity_choice_fields.h"

#include "activities/core/activity_registry.h"
#include "core/text.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Starts hidden, which nameError() and activityError() read as no error; showMessage reveals it.
QLabel* errorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: %1").arg(currentTheme().scheme.error.name()));
    label->hide();
    return label;
}

// The low 32 bits of the colour are read as ARGB, so the alpha byte counts: 0xFFFF0000 gives an
// opaque red dot. A group without a colour gets a fixed blue.
QIcon dot(std::optional<int64_t> color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color ? QColor::fromRgba(QRgb(*color)) : QColor(0xFF2196F3));
    painter.drawEllipse(QRectF(0, 0, 16, 16));
    return QIcon(pixmap);
}

// A scrolling area as tall as its form when there is room, and able to shrink below it.
class FormScroll : public QScrollArea {
public:
    explicit FormScroll(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("templateFormScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        // QScrollArea caps its own hint by the font size, which would make a tall form scroll even
        // with room to spare, so the form's hint is passed on unchanged.
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override { return { 0, 80 }; }
};

// No text both clears and hides the label, so a message from an earlier attempt disappears.
void showMessage(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

CreateTemplateDialog::CreateTemplateDialog(
    std::vector<TemplateGroup> groups, std::optional<QString> initialActivityId, QWidget* parent)
    : BrowserDialogFrame(browserText("templates.createNewTemplate"), 460, parent)
{
    setObjectName(QStringLiteral("CreateTemplateDialog"));
    // The form scrolls when the window is too low for it; the buttons stay below it.
    auto* scroll = new FormScroll(this);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("templateForm"));
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(column()->spacing());
    // The layout is already on the body here, as QScrollArea requires of a widget handed to
    // setWidget. The scroll area owns the body from now on.
    scroll->setWidget(body);
    // The form stands on the dialog's own ground.
    leaveScrollUnpainted(scroll);
    column()->addWidget(scroll, 1);
    form->addWidget(heading(browserText("templates.templateName"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("templateName"));
    m_name->setPlaceholderText(browserText("templates.enterName"));
    m_name->setMinimumHeight(40);
    form->addWidget(m_name);
    m_nameError = errorLabel(this);
    form->addWidget(m_nameError);
    TextInputFix::attach(m_name, {});

    form->addSpacing(16);
    form->addWidget(heading(browserText("templates.descriptionOptional"), this));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("templateDescription"));
    m_description->setPlaceholderText(browserText("templates.describeTemplate"));
    // Three lines of text plus 16 pixels: a line spacing of 18 gives a height of 70.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    form->addWidget(m_description);
    TextInputFix::attach(m_description, {});

    form->addSpacing(16);
    form->addWidget(heading(browserText("templates.activity"), this));
    form->addSpacing(8);
    // The caller's activity comes first, then the registry's default, then "rugby" when the
    // registry has none.
    m_activity = makeActivityBox(initialActivityId
            ? *initialActivityId
            : ActivityRegistry::instance().defaultActivityId().value_or(QStringLiteral("rugby")),
        this);
    m_activity->setObjectName(QStringLiteral("templateActivity"));
    form->addWidget(m_activity);
    m_activityError = errorLabel(this);
    form->addWidget(m_activityError);

    form->addSpacing(16);
    form->addWidget(heading(browserText("templates.groupOptional"), this));
    form->addSpacing(8);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("templateGroup"));
    m_group->setPlaceholderText(browserText("templates.selectGroup"));
    // The invalid QVariant marks the entry without a group; submitted turns it into nullopt, while
    // a real group carries its id.
    m_group->addItem(browserText("templates.uncategorized"), QVariant());
    for (const TemplateGroup& group : groups)
        m_group->addItem(dot(group.color()), group.name(), group.id());
    m_group->setCurrentIndex(0);
    form->addWidget(m_group);

    m_halfFieldRow = new HalfFieldRow(this);
    form->addWidget(m_halfFieldRow);

    QObject::connect(m_activity, &QComboBox::currentIndexChanged, this,
        [this](int index) { chooseActivity(index); });
    // The box got its selection before the signal was connected, so the first activity is applied
    // by hand. m_halfFieldRow must exist by now, as chooseActivity uses it.
    chooseActivity(m_activity->currentIndex());

    QObject::connect(addButton(browserText("general.cancel")), &QPushButton::clicked, this,
        [this] { finish(); });
    QObject::connect(addButton(browserText("templates.createTemplate"), true),
        &QPushButton::clicked, this, [this] { create(); });
    setFocusProxy(m_name);
    m_name->setFocus();
}

// An index of -1 means that nothing is selected; the half-field row then stays as it was.
void CreateTemplateDialog::chooseActivity(int index)
{
    if (index < 0)
        return;
    m_halfFieldRow->follow(m_activity->itemData(index).toString());
}

ToggleSwitch* CreateTemplateDialog::halfFieldSwitch() const
{
    return m_halfFieldRow->toggle();
}

bool CreateTemplateDialog::showsHalfField() const
{
    // Asks about the row's own state, so the answer also holds before the dialog is on screen.
    return !m_halfFieldRow->isHidden();
}

// Returns the message to show, or nullopt for a usable name. Outer blanks do not count towards the
// three characters: " ab " is refused as too short, "abc" passes.
std::optional<QString> CreateTemplateDialog::validateName(const QString& name)
{
    const QString trimmed = trimText(name);
    if (trimmed.isEmpty())
        return browserText("templates.templateNameRequired");
    if (trimmed.size() < 3)
        return browserText("templates.nameMinLength");
    return std::nullopt;
}

QString CreateTemplateDialog::nameError() const
{
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

QString CreateTemplateDialog::activityError() const
{
    return m_activityError->isHidden() ? QString() : m_activityError->text();
}

// Runs both checks before returning, so a short name and a missing activity are reported together,
// and a check that now passes clears its old message. It does not close the dialog; that is left
// to create.
std::optional<TemplateCreationResult> CreateTemplateDialog::submitted()
{
    const std::optional<QString> nameRefused = validateName(m_name->text());
    const QString activityId = m_activity->currentData().toString();
    const std::optional<QString> activityRefused = activityId.isEmpty()
        ? std::optional(browserText("templates.selectActivity"))
        : std::nullopt;
    showMessage(m_nameError, nameRefused);
    showMessage(m_activityError, activityRefused);
    if (nameRefused || activityRefused)
        return std::nullopt;
    const QVariant group = m_group->currentData();
    // The name is trimmed again here because validateName returns just its verdict, not the
    // trimmed text.
    return TemplateCreationResult { trimText(m_name->text()),
        trimText(m_description->toPlainText()), activityId,
        group.isValid() ? std::optional(group.toString()) : std::nullopt,
        m_halfFieldRow->isRequested() };
}

// Without a result the dialog stays open, and submitted has already put the messages up.
void CreateTemplateDialog::create()
{
    if (const auto result = submitted())
        finish(*result);
}

// Completes with nullopt when the dialog closes without a result, as cancel does. The groups and
// the id are moved into the dialog before the wait, so the caller need not keep them.
Task<std::optional<TemplateCreationResult>> CreateTemplateDialog::show(
    QWidget* context, std::vector<TemplateGroup> groups, std::optional<QString> initialActivityId)
{
    auto* dialog = new CreateTemplateDialog(std::move(groups), std::move(initialActivityId));
    const std::any answer
        = co_await showBrowserDialog(context, QStringLiteral("createTemplate"), dialog);
    // The pointer form of any_cast gives null for an empty or differently typed answer instead of
    // throwing. The type must match what create passes to finish.
    if (const auto* result = std::any_cast<TemplateCreationResult>(&answer))
        co_return *result;
    co_return std::nullopt;
}

} // namespace velmora
