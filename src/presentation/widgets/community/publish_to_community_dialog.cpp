/*
 * Builds the form that publishes a play to the community, and the tag editor inside it. The form
 * starts from the play's values, switches between a strategy and an exercise, and on publish
 * checks the title and skill before handing the collected options to a callback. The tag area
 * leaves the rules for a tag to PublishTagList and rebuilds its chips from that list after a
 * change. The static show ties it together: it opens the form as a sheet, lets the callback close
 * it with the options as the result, and gives nothing when the sheet closes otherwise.
 */
#include "presentation/widgets/community/publish_to_community_dialog.h"

#include "presentation/widgets/foundation/wrap_layout.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

// Turns the pending text into one tag. Commas are removed wherever they stand and the ends are
// trimmed, so "lineout, maul" becomes the single tag "lineout maul". False means there was no
// usable text or no room. A repeated tag returns true although the list stays as it was, which
// tells the caller that the text is dealt with. Upper and lower case make different tags.
bool PublishTagList::add(const QString& pending)
{
    QString tag = pending;
    tag.remove(QLatin1Char(','));
    tag = tag.trimmed();
    // The check for a full list comes before the one for a repeat, so a full list refuses even a
    // tag it already holds.
    if (tag.isEmpty() || isFull())
        return false;
    if (!m_tags.contains(tag))
        m_tags.append(tag);
    return true;
}

// Removing one entry is enough, as add lets no tag in twice. A tag that is not in the list changes
// nothing.
void PublishTagList::remove(const QString& tag)
{
    m_tags.removeOne(tag);
}

namespace {

// A tag's chip: a button whose face is a layout (the tag and its delete mark). A button's own
// hints know only its (empty) text, and its row gave it that much, cutting the tag's end.
class TagChip final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Takes the larger of the two hints in each direction. Until the chip has its layout, the
    // button's own hint stands.
    QSize sizeHint() const override
    {
        return layout() ? layout()->sizeHint().expandedTo(QPushButton::sizeHint())
                        : QPushButton::sizeHint();
    }
    // The minimum equals the hint, so a layout does not squeeze the chip below the width of its
    // tag.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QLabel* caption(const QString& shown, QWidget* parent)
{
    return CommunityParts::plainLabel(
        shown, currentTheme().scheme.onSurfaceVariant, 13, 600, parent);
}

// A field's error line, empty and hidden until publish gives it a text.
QLabel* message(QWidget* parent)
{
    auto* label
        = CommunityParts::plainLabel(QString(), currentTheme().scheme.error, 12, 400, parent);
    label->hide();
    return label;
}

// Empty or unreadable text counts as 0, so the fields for players and minutes can be left blank.
int64_t wholeNumber(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// The name, the description and the video reference are taken from the play to start with. Edits
// stay in the form's own fields, and the play is not changed.
PublishToCommunityDialog::PublishToCommunityDialog(const Strategy& play, QWidget* parent)
    : QWidget(parent)
    , m_video(play.videoReference())
{
    setObjectName(QStringLiteral("PublishToCommunityDialog"));
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 8, 24, 12);
    headerRow->setSpacing(10);
    auto* globe = new IconLabel(Icons::globe, 24, header);
    globe->setColor(theme.accentText());
    headerRow->addWidget(globe);
    headerRow->addWidget(CommunityParts::plainLabel(
        CommunityParts::text("community.publish.title"), theme.scheme.onSurface, 20, 700, header));
    headerRow->addStretch(1);
    outer->addWidget(header);
    // The header, and the body further down, are kept because sizeHint adds up their heights; the
    // scroll area's own hint does not stand for the full height of its content.
    m_header = header;
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    outer->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("publishScroll"));
    // Lets the body follow the size of the viewport, so the fields widen with the sheet.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "#publishScroll, #publishScroll > QWidget > QWidget { background: transparent; }"));
    // Created without a parent: setWidget at the end hands it to the scroll area, once its layout
    // has been filled.
    auto* body = new QWidget;
    m_body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 20);
    column->setSpacing(6);

    column->addWidget(caption(CommunityParts::text("community.publish.titleLabel"), body));
    m_title = new QLineEdit(play.name(), body);
    m_title->setPlaceholderText(CommunityParts::text("community.publish.titleHint"));
    m_title->setAccessibleName(CommunityParts::text("community.publish.titleLabel"));
    // The limit stops typing only: a longer name is shown whole and reported on publish.
    if (play.name().size() <= kTitleLimit)
        m_title->setMaxLength(kTitleLimit);
    m_title->setMinimumHeight(36);
    column->addWidget(m_title);
    column->addWidget(CommunityParts::lengthCounter(m_title, kTitleLimit, body));
    m_titleMessage = message(body);
    column->addWidget(m_titleMessage);

    column->addWidget(caption(CommunityParts::text("community.publish.tacticalContext"), body));
    m_context = new QPlainTextEdit(play.description(), body);
    m_context->setPlaceholderText(CommunityParts::text("community.publish.tacticalContextHint"));
    m_context->setAccessibleName(CommunityParts::text("community.publish.tacticalContext"));
    // Tab moves on to the next field and types no tab character, so the form can be walked through
    // with the keyboard.
    m_context->setTabChangesFocus(true);
    column->addWidget(m_context);
    // One line, growing to three as the text runs on; then it scrolls.
    CommunityParts::growWithText(m_context, 1, 3);

    column->addWidget(caption(CommunityParts::text("community.publish.contentType"), body));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The two segment names are fixed words in every language.
    m_strategyChoice = new QPushButton(QStringLiteral("Strategy"), body);
    m_exerciseChoice = new QPushButton(QStringLiteral("Exercise"), body);
    // %1 is the outline and %2 the text of a segment that is not chosen; %3 is the ground and
    // border of the chosen one and %4 the text on it.
    const QString segment
        = QStringLiteral("QPushButton { border: 1px solid %1; background: transparent; color: %2; }"
                         "QPushButton:checked { background: %3; color: %4; border-color: %3; }")
              .arg(theme.scheme.outline.name(), theme.scheme.onSurface.name(),
                  theme.scheme.primary.name(), theme.scheme.onPrimary.name());
    for (QPushButton* choice : { m_strategyChoice, m_exerciseChoice }) {
        choice->setIconSize(QSize(18, 18));
        choice->setCheckable(true);
        choice->setStyleSheet(segment);
        choice->setMinimumHeight(36);
        choice->setCursor(Qt::PointingHandCursor);
        segments->addWidget(choice, 1);
    }
    // A click toggles a checkable button first, so a tap on the chosen segment switches it off;
    // setContentType then sets both buttons again and one stays chosen. The signal is clicked and
    // not toggled, since setChecked emits toggled and would call back into setContentType.
    QObject::connect(m_strategyChoice, &QPushButton::clicked, this,
        [this] { setContentType(ContentType::strategy); });
    QObject::connect(m_exerciseChoice, &QPushButton::clicked, this,
        [this] { setContentType(ContentType::exercise); });
    column->addLayout(segments);

    // The card and its fields are built whatever the type is; setContentType only shows or hides
    // them.
    m_exercise = new QWidget(body);
    m_exercise->setObjectName(QStringLiteral("exerciseCard"));
    m_exercise->setAttribute(Qt::WA_StyledBackground);
    m_exercise->setStyleSheet(
        QStringLiteral("#exerciseCard { background: %1; border-radius: 12px; }")
            .arg(theme.scheme.surfaceContainer.name()));
    auto* card = new QVBoxLayout(m_exercise);
    card->setContentsMargins(14, 10, 14, 12);
    card->addWidget(
        CommunityParts::plainLabel(CommunityParts::text("community.publish.exerciseDetails"),
            theme.scheme.onSurface, 14, 700, m_exercise));
    card->addWidget(caption(CommunityParts::text("community.publish.targetSkill"), m_exercise));
    m_skill = new QLineEdit(m_exercise);
    m_skill->setPlaceholderText(CommunityParts::text("community.publish.targetSkillHint"));
    m_skill->setAccessibleName(CommunityParts::text("community.publish.targetSkill"));
    card->addWidget(m_skill);
    m_skillMessage = message(m_exercise);
    card->addWidget(m_skillMessage);
    auto* facts = new QHBoxLayout;
    facts->addWidget(caption(CommunityParts::text("community.publish.intensity"), m_exercise));
    // The label is translated, while the data behind it is a fixed word. Publishing sends the
    // data, so the language does not affect what goes out.
    m_intensity = new QComboBox(m_exercise);
    m_intensity->addItem(
        CommunityParts::text("community.publish.intensityLow"), QStringLiteral("low"));
    m_intensity->addItem(
        CommunityParts::text("community.publish.intensityMedium"), QStringLiteral("medium"));
    m_intensity->addItem(
        CommunityParts::text("community.publish.intensityHigh"), QStringLiteral("high"));
    // Index 1 is the second item added, medium, so an untouched box sends "medium".
    m_intensity->setCurrentIndex(1);
    facts->addWidget(m_intensity, 1);
    // Builds both number fields alike. Each pair carries the address of the member to fill and the
    // key for its caption and accessible name. The validator limits the input to whole numbers
    // from 0 to 9999 and belongs to its field.
    for (auto [field, key] : { std::pair { &m_players, "community.publish.players" },
             std::pair { &m_minutes, "community.publish.mins" } }) {
        facts->addWidget(caption(CommunityParts::text(key), m_exercise));
        *field = new QLineEdit(m_exercise);
        (*field)->setFixedWidth(80);
        (*field)->setAccessibleName(CommunityParts::text(key));
        (*field)->setValidator(new QIntValidator(0, 9999, *field));
        facts->addWidget(*field);
    }
    card->addLayout(facts);
    column->addWidget(m_exercise);

    m_tags = new CommunityTagArea({}, CommunityParts::text("community.publish.tags"), body);
    column->addWidget(m_tags);

    // For display only: the field cannot be edited, and publish takes the url and the trim from
    // m_video, not from here.
    if (m_video) {
        column->addWidget(caption(QStringLiteral("Video Reference"), body));
        auto* video = new QLineEdit(m_video->url(), body);
        video->addAction(
            CommunityParts::glyphIcon(Icons::videocam, theme.scheme.onSurfaceVariant, 20),
            QLineEdit::LeadingPosition);
        video->setReadOnly(true);
        video->setEnabled(false);
        column->addWidget(video);
    }
    column->addSpacing(8);
    auto* publishButton = new QPushButton(CommunityParts::text("community.publish.publish"), body);
    publishButton->setIcon(CommunityParts::glyphIcon(Icons::publish, theme.scheme.onPrimary, 18));
    publishButton->setIconSize(QSize(18, 18));
    publishButton->setMinimumHeight(44);
    publishButton->setCursor(Qt::PointingHandCursor);
    QObject::connect(publishButton, &QPushButton::clicked, this, [this] { publish(); });
    column->addWidget(publishButton);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    setMinimumHeight(560);
    // Comes last because it touches both segment buttons and the exercise card, which have to
    // exist by then.
    setContentType(ContentType::strategy);
    m_title->setFocus(Qt::OtherFocusReason);
}

// Sets the type together with all that shows it: both checks, both icons and the card. Changing
// m_type alone would leave the form showing one type and sending another. The icons are made anew
// because their colour is given when they are created and does not follow the style sheet.
void PublishToCommunityDialog::setContentType(ContentType type)
{
    m_type = type;
    m_strategyChoice->setChecked(type == ContentType::strategy);
    m_exerciseChoice->setChecked(type == ContentType::exercise);
    // Each segment's icon in its text's colour: on the accent when chosen.
    const AppTheme& theme = currentTheme();
    const auto ink
        = [&](bool chosen) { return chosen ? theme.scheme.onPrimary : theme.scheme.onSurface; };
    m_strategyChoice->setIcon(CommunityParts::glyphIcon(
        CommunityParts::Icons::sportsRugby, ink(type == ContentType::strategy), 18));
    m_exerciseChoice->setIcon(CommunityParts::glyphIcon(
        CommunityParts::Icons::fitness, ink(type == ContentType::exercise), 18));
    // Hidden, the exercise's values stay; they are sent only for an exercise.
    m_exercise->setVisible(type == ContentType::exercise);
}

QLineEdit* PublishToCommunityDialog::tagField() const
{
    return m_tags->field();
}

const QStringList& PublishToCommunityDialog::tags() const
{
    return m_tags->tags();
}

// The tags live in m_tags and the widgets only mirror them, so a change has to end in refresh. The
// constructor does the same to draw the initial tags.
CommunityTagArea::CommunityTagArea(QStringList initial, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_tags(std::move(initial))
{
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(label, this));
    m_chips = new QWidget(this);
    // Chips wrap to further lines: in a narrow window a row of long tags cut them all.
    new WrapLayout(m_chips, 6, 6);
    column->addWidget(m_chips);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(CommunityParts::text("community.publish.tagsHint"));
    m_field->setAccessibleName(label);
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { addPending(); });
    // A comma ends a tag, typed or pasted.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (now.contains(QLatin1Char(',')))
            addPending();
    });
    column->addWidget(m_field);
    m_count = CommunityParts::plainLabel(QString(), theme.scheme.onSurfaceVariant, 11, 400, this);
    column->addWidget(m_count);
    m_full = CommunityParts::plainLabel(
        CommunityParts::text("community.publish.maxTagsReached",
            { { QStringLiteral("max"), QString::number(PublishTagList::kMax) } }),
        theme.scheme.onSurfaceVariant, 13, 400, this);
    column->addWidget(m_full);
    refresh();
}

// The field is cleared only when add has accepted the text, so a refused entry stays in place.
// publish calls this too, for a tag typed without a comma or Return after it.
void CommunityTagArea::addPending()
{
    if (m_tags.add(m_field->text())) {
        // Keeps clear() from sending textChanged back into the handler that may have made this
        // call.
        const QSignalBlocker hold(m_field);
        m_field->clear();
    }
    refresh();
}

// Rebuilds all chips from the list, then settles what is shown. Below the limit the field and the
// count are visible; at the limit the message takes their place until a chip is removed.
void CommunityTagArea::refresh()
{
    QLayout* row = m_chips->layout();
    // takeAt gives up ownership of the item, so it is deleted here. The chip itself goes through
    // deleteLater because refresh may be running inside that chip's own clicked signal, and
    // deleting it at once would destroy the sender in the middle of the call.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const QString& tag : m_tags.tags()) {
        // The tag and its delete mark, trailing as on every chip; the whole chip takes the tap.
        auto* chip = new TagChip(m_chips);
        auto* face = new QHBoxLayout(chip);
        face->setContentsMargins(12, 4, 8, 4);
        face->setSpacing(6);
        auto* name = new QLabel(tag, chip);
        name->setTextFormat(Qt::PlainText);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // In the button's own ink. The weight is the label's font, not its style sheet: the
        // chip was measured before the sheet's heavier face applied and cut the tag's end.
        const QColor ink = currentTheme().scheme.onPrimary;
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        name->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        face->addWidget(name);
        auto* mark = new IconLabel(ShellIcons::close, 16, chip);
        mark->setColor(ink);
        face->addWidget(mark);
        chip->setAccessibleName(tag);
        chip->setToolTip(CommunityParts::text("general.delete"));
        chip->setCursor(Qt::PointingHandCursor);
        // The tag is captured by value: the loop's reference points into the list, and the handler
        // runs later and removes that very entry.
        QObject::connect(chip, &QPushButton::clicked, this, [this, tag] {
            m_tags.remove(tag);
            refresh();
        });
        row->addWidget(chip);
    }
    // Without tags the row is hidden, so the column keeps no space for it.
    m_chips->setVisible(!m_tags.tags().isEmpty());
    const bool full = m_tags.isFull();
    m_field->setVisible(!full);
    m_count->setVisible(!full);
    m_full->setVisible(full);
    m_count->setText(CommunityParts::text("community.publish.tagsCount",
        { { QStringLiteral("count"), QString::number(m_tags.tags().size()) },
            { QStringLiteral("max"), QString::number(PublishTagList::kMax) } }));
}

// Judges the trimmed title, the same text that publish sends: spaces alone count as empty, and
// spaces at the ends do not count towards the limit. A title of exactly kTitleLimit passes. An
// empty result means there is no problem.
QString PublishToCommunityDialog::titleError() const
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        return CommunityParts::text("community.publish.titleRequired");
    if (title.size() > kTitleLimit)
        return CommunityParts::text("community.publish.titleMaxLength",
            { { QStringLiteral("max"), QString::number(kTitleLimit) } });
    return {};
}

// A strategy passes whatever the hidden skill field holds; for an exercise, spaces alone count as
// missing.
QString PublishToCommunityDialog::skillError() const
{
    if (m_type == ContentType::exercise && m_skill->text().trimmed().isEmpty())
        return CommunityParts::text("community.publish.targetSkillRequired");
    return {};
}

// Returns whether the checks passed. Both run before either can stop the publish, so both messages
// can show at once, and a message from an earlier attempt is hidden again when its problem is
// gone. The result is true even when no callback is set.
bool PublishToCommunityDialog::publish()
{
    const QString titleProblem = titleError();
    const QString skillProblem = skillError();
    m_titleMessage->setText(titleProblem);
    m_titleMessage->setVisible(!titleProblem.isEmpty());
    m_skillMessage->setText(skillProblem);
    m_skillMessage->setVisible(!skillProblem.isEmpty());
    if (!titleProblem.isEmpty() || !skillProblem.isEmpty())
        return false;
    // Takes in a tag still standing in the field. This comes after the checks, so a refused
    // publish leaves that text where it was, and before the tags are read, or the last one would
    // be lost.
    m_tags->addPending();
    PublishOptions options;
    options.title = m_title->text().trimmed();
    options.tacticalContext = m_context->toPlainText().trimmed();
    options.tags = m_tags->tags();
    options.contentType = m_type;
    // For a strategy exerciseMetadata keeps its default. For an exercise, blank players or minutes
    // go out as 0, as wholeNumber returns it.
    if (m_type == ContentType::exercise)
        options.exerciseMetadata
            = ExerciseMetadata(ExerciseMetadata::Fields { .targetSkill = m_skill->text().trimmed(),
                .intensity = m_intensity->currentData().toString(),
                .playerCount = wholeNumber(m_players),
                .durationMinutes = wholeNumber(m_minutes) });
    // The trim goes along with its url; without a video none of the three is set.
    if (m_video) {
        options.videoUrl = m_video->url();
        options.videoTrimStartMs = m_video->trimStartMs();
        options.videoTrimEndMs = m_video->trimEndMs();
    }
    if (m_onPublish)
        m_onPublish(std::move(options));
    return true;
}

// The limit caps the height first, and the minimum height then wins over the limit. In a window
// 1000 high the limit is 850, so a form that needs 1200 gets 850 and scrolls. In a window 600 high
// the limit is 510, and the result is the minimum of 560. A limit of 0 means no cap.
QSize PublishToCommunityDialog::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    // The header, its divider and the whole body.
    int height = m_header->sizeHint().height() + 1 + m_body->sizeHint().height();
    if (m_heightLimit > 0)
        height = std::min(height, m_heightLimit);
    return { base.width(), std::max(height, minimumHeight()) };
}

// The width is not used: the answer is the capped height from sizeHint at any width.
int PublishToCommunityDialog::heightForWidth(int) const
{
    return sizeHint().height();
}

// Waits for the sheet to close and returns the options if the form was published, otherwise
// nothing.
Task<std::optional<PublishOptions>> PublishToCommunityDialog::show(
    QWidget* context, const Strategy& play)
{
    auto* dialog = new PublishToCommunityDialog(play);
    // The form may take 85 percent of the window's height, in whole pixels: 900 gives 765. It is
    // set before the sheet opens, so sizeHint already knows it then. Without a context no limit is
    // set.
    if (context && context->window())
        dialog->m_heightLimit = context->window()->height() * 85 / 100;
    // Closes the sheet with the options wrapped in std::any, which then arrive as the awaited
    // result below.
    dialog->onPublish(
        [dialog](PublishOptions options) { popModalOf(dialog, std::any(std::move(options))); });
    const std::any result = co_await showAppSheet(context, dialog);
    // The pointer form of any_cast gives null and does not throw when the result is empty or of
    // another type, so a sheet closed without options ends in nullopt.
    if (const auto* options = std::any_cast<PublishOptions>(&result))
        co_return *options;
    co_return std::nullopt;
}

} // namespace velmora
