/*
 * Builds a modal form that stores the ticked objects and branches of the open play as a named
 * visibility preset. The constructor lays out the widgets and then follows the play: each change
 * runs showFace(), which picks form, ring or text, and fill(), which takes the starting ticks from
 * the first document it finds. A tick writes straight into one of two visibility maps, and
 * rebuildLists() redraws both tabs from the maps and the document. create() checks the input,
 * hands the maps to the preset manager and either closes the dialog or shows the failure in the
 * message bar.
 */
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/theme/rounded_clip.h"

#include "core/network/error_text.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/tutorial/card_style.h"

#include "activities/core/icon_view.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "data/models/enum_names.h"
#include "data/models/timeline_branch.h"

#include "core/text.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace velmora {

namespace {

// Reads a property as text whether it was stored as a string or as an integer, so a stored 7 and a
// stored "7" both give "7". Properties that are not an object, a missing key and values of other
// kinds (null, fractions, booleans, lists) give an empty string, which callers take as "not set".
QString textEntry(const JsonMap& properties, const char* key)
{
    const Json& json = properties.json();
    if (!json.is_object())
        return {};
    const auto it = json.find(key);
    if (it == json.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<int64_t>());
    return {};
}

// The object's own label wins. An absent, unusable or empty one falls back to the translated text
// of `fallbackKey`.
QString labelOr(const JsonMap& properties, const char* fallbackKey)
{
    const QString label = textEntry(properties, "labelText");
    return label.isEmpty() ? editorText(fallbackKey) : label;
}

// The pointer may be null, so fill() and rebuildLists() test it before they look anything up.
std::shared_ptr<Json> documentOf(state::ProviderContainer& container)
{
    return container.notifier(currentStrategyProvider)->documentMap();
}

namespace glyphs {
constexpr char32_t bookmarks = 0xE98B;
constexpr char32_t label = 0xE892;
constexpr char32_t layers = 0xE53B;
} // namespace glyphs

// The light blue of the tabs' indicator; the selected label takes its readable shade.
const QColor kTabAccent = QColor::fromRgba(0xFF29B6F6);

// The kind's glyph; none for the tackling bag, drawn as a cylinder.
std::optional<char32_t> glyphOf(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::player:
        return 0xE7FD;
    case StrategyObjectType::ball:
        return 0xEA2E;
    case StrategyObjectType::drawing:
        return 0xE746;
    case StrategyObjectType::annotation:
        return 0xE262;
    case StrategyObjectType::marker:
        return 0xE55F;
    case StrategyObjectType::cone:
        return 0xE565;
    case StrategyObjectType::areaHighlight:
        return 0xE3C6;
    case StrategyObjectType::tacklingBag:
        return std::nullopt;
    case StrategyObjectType::triangleCone:
        return 0xE86B;
    case StrategyObjectType::polygonAnnotation:
        return 0xEB50;
    case StrategyObjectType::crossMark:
        return 0xE145;
    case StrategyObjectType::lining:
        return 0xF108;
    case StrategyObjectType::measure:
        return 0xE41C;
    }
    // Reached just for a value outside the enumerators above; it then gets the same treatment as
    // the tackling bag.
    return std::nullopt;
}

// A row of one of the lists: its texts and the look of its 40 px badge.
struct ListRow {
    // The key of the object or branch in the document, and also its key in the visibility map that
    // the row's check box edits.
    QString id;
    PresetObjectRow text;
    QColor color;
    // Left empty, it makes RowBadge draw the cylinder instead of an icon.
    std::optional<char32_t> glyph;
};

// The 40 px badge beside a row's check box: the colour at 20 % in a rounded square with a
// 2 px border, and the kind's icon in the colour.
class RowBadge : public QWidget {
public:
    RowBadge(QColor color, std::optional<char32_t> glyph, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_glyph(glyph)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 2 px pen is centred on the outline, so one pixel of it falls outside the box.
        // Insetting by 1 puts the box at 1 to 39 and the border at 0 to 40, which keeps it from
        // being cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(m_color, 2));
        painter.setBrush(card_style::faded(m_color, 0.2));
        painter.drawRoundedRect(box, 8, 8);
        if (m_glyph) {
            paintIcon(painter, box, *m_glyph, m_color, 22);
            return;
        }
        const CylinderIcon cylinder(24, int64_t(m_color.rgba()));
        // Centres the 24 px cylinder in the 40 px badge: (40 - 24) / 2 = 8 on each side.
        painter.translate(8, 8);
        cylinder.paint(painter, {});
    }

private:
    QColor m_color;
    std::optional<char32_t> m_glyph;
};

// A list row: badge, title over subtitle, and its check box; a press anywhere toggles it.
class CheckRow : public QWidget {
public:
    CheckRow(
        QWidget* badge, const QString& title, const QString& subtitle, bool bold, QWidget* parent)
        : QWidget(parent)
    {
        const AppTheme& theme = currentTheme();
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(16);
        // The "all" row passes no badge. For the others, reparenting hands the badge to this row,
        // which is why rebuildLists() can create it without a parent.
        if (badge) {
            badge->setParent(this);
            line->addWidget(badge);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* titleLabel
            = card_style::plainLabel(this, QStringLiteral("preset-row-title"), false);
        titleLabel->setText(title);
        titleLabel->setFont((bold ? theme.texts.titleMedium : theme.texts.bodyLarge).font());
        if (bold) {
            QFont font = titleLabel->font();
            font.setBold(true);
            titleLabel->setFont(font);
        }
        texts->addWidget(titleLabel);
        QLabel* subtitleLabel
            = card_style::plainLabel(this, QStringLiteral("preset-row-subtitle"), false);
        subtitleLabel->setText(subtitle);
        subtitleLabel->setFont(theme.texts.bodyMedium.font());
        subtitleLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        texts->addWidget(subtitleLabel);
        line->addLayout(texts, 1);
        m_box = new QCheckBox(this);
        // The box has no text of its own, so the row's title is what assistive technology can
        // announce for it.
        m_box->setAccessibleName(title);
        line->addWidget(m_box);
        setCursor(Qt::PointingHandCursor);
    }
    QCheckBox* box() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the row cancels the press, as with a button. click() is used rather
        // than setChecked() because it emits `clicked`, the signal that rebuildLists() connects
        // to; setChecked() would change the box without updating the map. A press on the box
        // itself is handled by the box and does not toggle twice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->click();
    }

private:
    QCheckBox* m_box = nullptr;
};

// Counts the entries that are true, so a map of three with one hidden gives 2 and an empty map
// gives 0. create() relies on the 0 to refuse a preset without a visible branch.
int visibleCount(const VisibilityMap& map)
{
    int count = 0;
    for (const auto& [id, visible] : map)
        count += visible ? 1 : 0;
    return count;
}

} // namespace

// Works out the two texts of an object's row. The title depends on the type: a fixed translated
// text, the object's own name, or its label with a translated fallback. The subtitle gives the
// number of points when the object has a non-empty point list, and the type's name otherwise.
PresetObjectRow presetObjectRowOf(const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    QString title;
    switch (object.type()) {
    case StrategyObjectType::player: {
        // A player without a usable number is titled with "0", so the translated text is not left
        // with a gap.
        const QString number = textEntry(p, "jerseyNumber");
        title = editorText("visibility.playerObject",
            { { "number", number.isEmpty() ? QStringLiteral("0") : number } });
        break;
    }
    case StrategyObjectType::ball:
        title = editorText("visibility.ballObject");
        break;
    case StrategyObjectType::drawing:
    case StrategyObjectType::annotation:
    case StrategyObjectType::marker:
        title = object.name();
        break;
    case StrategyObjectType::cone:
        title = editorText("visibility.coneObject");
        break;
    case StrategyObjectType::areaHighlight:
        title = labelOr(p, "visibility.areaObject");
        break;
    case StrategyObjectType::tacklingBag:
        title = editorText("visibility.tacklingBagObject");
        break;
    case StrategyObjectType::triangleCone:
        title = editorText("visibility.triangleConeObject");
        break;
    case StrategyObjectType::polygonAnnotation:
        title = labelOr(p, "visibility.polygonObject");
        break;
    case StrategyObjectType::crossMark:
        title = editorText("visibility.crossMarkObject");
        break;
    case StrategyObjectType::lining:
        title = labelOr(p, "visibility.lineObject");
        break;
    case StrategyObjectType::measure:
        title = labelOr(p, "visibility.measureObject");
        break;
    }
    const Json& json = p.json();
    // `points` may be dereferenced just after the tests below have shown that the properties are
    // an object and the key was found, so the order of those tests matters. With four entries in
    // the list the subtitle counts 4; an empty list falls through to the type label.
    const auto points = json.is_object() ? json.find("points") : json.end();
    const QString subtitle
        = json.is_object() && points != json.end() && points->is_array() && !points->empty()
        ? editorText("visibility.pointsCount", { { "count", QString::number(points->size()) } })
        : editorText("visibility.typeLabel", { { "type", enumName(object.type()) } });
    return { title, subtitle };
}

// Builds the widgets once; later changes of the play just switch the face and refill the tabs. The
// preset manager is listened to with an empty callback, so its changes cause no work here.
FullPresetCreationDialog::FullPresetCreationDialog(
    state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent)
    , m_container(container)
    , m_keepPresets(
          container.listen(visibilityPresetManagerProvider, [](const auto&, const auto&) {}))
{
    setModal(true);
    setWindowTitle(editorText("visibility.createVisibilityPreset"));
    resize(700, 700);
    paintRoundedDialogGround(this, 28);
    const AppTheme& theme = currentTheme();
    // The form shows while the open play is there; a ring while it loads, a line when it failed
    // or there is none.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    // The form, the ring and the text share one layout with equal stretch. Hidden widgets take no
    // room in a layout, so the single one that showFace() leaves visible gets the whole dialog.
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("preset-form"));
    outer->addWidget(m_form, 1);
    m_loading = new ProgressMark(36, this);
    m_loading->setObjectName(QStringLiteral("preset-loading"));
    outer->addWidget(m_loading, 1, Qt::AlignCenter);
    m_faceText = new QLabel(this);
    m_faceText->setObjectName(QStringLiteral("preset-face"));
    m_faceText->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_faceText, 1);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* mark = new IconLabel(glyphs::bookmarks, 28, this);
    mark->setColor(theme.scheme.onSurface);
    header->addWidget(mark);
    auto* title = new QLabel(editorText("visibility.createVisibilityPreset"), this);
    QFont titleFont = theme.texts.headlineSmall.font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addSpacing(24);
    // A field's label: its placeholder while empty, a caption above it once it holds text.
    const auto caption = [&](const QString& text, const QString& name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        QPalette muted = label->palette();
        muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        label->setPalette(muted);
        QFont small = label->font();
        small.setPixelSize(12);
        label->setFont(small);
        // Starts hidden because the field starts empty and its placeholder already names it; the
        // field's textChanged connection shows it later.
        label->hide();
        // The label joins the column at the moment of the call, so caption() has to run before its
        // field is added or the caption would end up below the field.
        column->addWidget(label);
        return label;
    };
    QLabel* nameCaption
        = caption(editorText("visibility.presetName"), QStringLiteral("preset-name-caption"));
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(editorText("visibility.presetName"));
    m_name->setAccessibleName(m_name->placeholderText());
    m_name->addAction(
        iconOfGlyph(glyphs::label, theme.scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    column->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, nameCaption,
        [nameCaption](const QString& text) { nameCaption->setVisible(!text.isEmpty()); });
    m_nameError = new QLabel(this);
    m_nameError->setStyleSheet(QStringLiteral("color: #d32f2f; font-size: 12px;"));
    m_nameError->hide();
    column->addWidget(m_nameError);
    column->addSpacing(12);
    QLabel* descriptionCaption = caption(
        editorText("visibility.descriptionOptional"), QStringLiteral("preset-description-caption"));
    m_description = new QPlainTextEdit(this);
    m_description->setPlaceholderText(editorText("visibility.descriptionOptional"));
    m_description->setAccessibleName(m_description->placeholderText());
    m_description->setFixedHeight(56);
    // The description's icon leads it inside the field, as the label icon leads the name.
    m_description->setStyleSheet(QStringLiteral("QPlainTextEdit { padding-left: 40px; }"));
    // The icon is a child of the field and placed by hand, outside the layouts. At x = 12 and 20
    // px wide it ends at 32, inside the 40 px left padding set above, so typed text does not run
    // under it. Change the padding and this position together.
    auto* descriptionIcon = new IconLabel(ShellIcons::description, 20, m_description);
    descriptionIcon->setObjectName(QStringLiteral("preset-description-icon"));
    descriptionIcon->setColor(theme.scheme.onSurfaceVariant);
    descriptionIcon->move(12, 10);
    column->addWidget(m_description);
    connect(m_description, &QPlainTextEdit::textChanged, descriptionCaption,
        [this, descriptionCaption] {
            descriptionCaption->setVisible(!m_description->toPlainText().isEmpty());
        });
    column->addSpacing(24);
    // The tab widget stays empty here; rebuildLists() creates its pages.
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setDrawBase(false);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: none; }"
                       "QTabBar::tab { background: transparent; border: none; color: %2;"
                       " padding: 10px 24px; margin: 0; }"
                       "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %1; }")
            .arg(kTabAccent.name(), theme.scheme.onSurfaceVariant.name(),
                theme.readableInk(kTabAccent).name()));
    column->addWidget(m_tabs, 1);
    m_messageBar = new QWidget(this);
    m_messageBar->setObjectName(QStringLiteral("preset-message"));
    // Lets this plain widget paint the background that showMessage() gives it through a style
    // sheet.
    m_messageBar->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(m_messageBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(8);
    m_messageIcon = new IconLabel(ShellIcons::warning, 20, m_messageBar);
    m_messageIcon->setColor(Qt::white);
    bar->addWidget(m_messageIcon);
    m_message = new QLabel(m_messageBar);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: white;"));
    bar->addWidget(m_message, 1);
    m_messageBar->hide();
    column->addSpacing(8);
    column->addWidget(m_messageBar);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(editorText("general.cancel"), this);
    // The kind's own disabled look shows while the preset is stored.
    m_cancel->setProperty("buttonKind", QStringLiteral("text"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; font-weight: 600; }"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_createButton = new QPushButton(editorText("visibility.createPreset"), this);
    m_createButton->setIcon(iconOfGlyph(glyphs::bookmarks, theme.scheme.onPrimary, 18));
    m_createButton->setCursor(Qt::PointingHandCursor);
    // Enter in the name field presses this button, so create() must cope with being called before
    // the form is complete.
    m_createButton->setDefault(true);
    // The ring stands in for the icon while the preset is stored; the button keeps its width.
    m_creatingRing = new ProgressMark(16, m_createButton);
    // The ring belongs to the button and not to a layout, so setCreating() positions it each time
    // it is shown.
    m_creatingRing->hide();
    buttons->addWidget(m_cancel);
    buttons->addSpacing(12);
    buttons->addWidget(m_createButton);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // While the preset is created, Escape and the close button wait for it.
    setDialogLeave(*this, { .busy = [this] { return m_creating; } });
    // The task is dropped, so nobody outside would see its error; create() therefore catches a
    // failed store itself and turns it into a message.
    connect(m_createButton, &QPushButton::clicked, this, [this] { static_cast<void>(create()); });
    // Attached after the widgets are built, because both calls in the callback use them. The same
    // two calls follow directly, so the dialog has its first face and lists without waiting for a
    // change of the play.
    m_followPlay = container.listen(currentStrategyProvider, [this](const auto&, const auto&) {
        showFace();
        fill();
    });
    showFace();
    fill();
}

// Maps the state of the current play to what the dialog shows. A value comes first, so a play that
// is present stays on screen even while it is being reloaded. An error counts as failed just when
// no new load is running; until then the ring stays. A read that throws is treated as failed too.
FullPresetCreationDialog::Face FullPresetCreationDialog::face() const
{
    try {
        const auto play = m_container.read(currentStrategyProvider);
        if (play.hasValue())
            return *play.value() ? Face::form : Face::noPlay;
        if (play.hasError() && !play.isLoading())
            return Face::failed;
        return Face::loading;
    } catch (...) {
        return Face::failed;
    }
}

void FullPresetCreationDialog::showFace()
{
    const Face now = face();
    // Each face turns on exactly one of the three widgets, since `failed` and `noPlay` share the
    // text label. The ring's animation runs just while it is shown.
    m_form->setVisible(now == Face::form);
    m_loading->setVisible(now == Face::loading);
    m_loading->setRunning(now == Face::loading);
    m_faceText->setVisible(now == Face::failed || now == Face::noPlay);
    m_faceText->setText(now == Face::failed ? editorText("visibility.errorLoadingStrategy")
                                            : editorText("visibility.noStrategyLoaded"));
}

// Switches the form between editing and storing. `m_creating` is also what blocks a second
// create() and what the leave guard asks, so it must be reset on each path that keeps the dialog
// open.
void FullPresetCreationDialog::setCreating(bool creating)
{
    m_creating = creating;
    m_cancel->setEnabled(!creating);
    // Disabled, with the ring over the icon's place and its width kept.
    const int width = m_createButton->width();
    // The width is read above, before the text and icon change, because afterwards the button's
    // size hint would already be that of the new content.
    m_createButton->setEnabled(!creating);
    m_createButton->setText(
        editorText(creating ? "visibility.creatingPreset" : "visibility.createPreset"));
    m_createButton->setIcon(
        creating ? QIcon() : iconOfGlyph(glyphs::bookmarks, currentTheme().scheme.onPrimary, 18));
    if (creating) {
        m_createButton->setMinimumWidth(width);
        // Centres the 16 px ring vertically: in a button 36 px high it sits at y = 10. The height
        // is read now because it is not settled while the constructor runs.
        m_creatingRing->move(14, (m_createButton->height() - 16) / 2);
        m_creatingRing->show();
        m_creatingRing->raise();
    } else {
        m_createButton->setMinimumWidth(0);
        m_creatingRing->hide();
    }
    m_creatingRing->setRunning(creating);
}

// The flag is shared with a create() that may still be waiting and with the message timer's
// callback. Both hold their own copy of the pointer, so they can find out that the dialog is gone
// without touching it.
FullPresetCreationDialog::~FullPresetCreationDialog()
{
    *m_alive = false;
    m_messageTimer.cancel();
}

// Runs on each change of the play, but takes the starting ticks just once, from the first document
// that is there. Without `m_filled`, each change would overwrite what the user has ticked so far.
// The lists are rebuilt every time, so added or removed objects still appear or go.
void FullPresetCreationDialog::fill()
{
    const std::shared_ptr<Json> document = documentOf(m_container);
    if (document && !m_filled) {
        m_filled = true;
        // Objects start from the visibility currently set in the editor, while branches start from
        // the flag each one carries in the document.
        m_objects = m_container.read(globalVisibilityManagerProvider);
        const auto branches = document->find("branches");
        if (branches != document->end() && branches->is_object())
            for (auto it = branches->begin(); it != branches->end(); ++it) {
                // The try block sits inside the loop, so one branch that cannot be parsed is left
                // out and the others are still taken.
                try {
                    m_branches.set(QString::fromStdString(it.key()),
                        TimelineBranch::fromJson(it.value()).isVisible());
                } catch (const std::exception&) {
                }
            }
    }
    rebuildLists();
}

// Throws away both pages and builds them again from the document and the maps. It runs after each
// tick as well, because one tick also changes the "all" row's count and box.
void FullPresetCreationDialog::rebuildLists()
{
    // currentIndex() is -1 while there are no tabs, which becomes 0 on the first build. Later the
    // open tab is remembered and restored at the end, so a tick on the branches tab does not jump
    // back to the objects.
    const int shownTab = std::max(0, m_tabs->currentIndex());
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // removeTab() does not delete the page. Deletion has to be deferred because this function
        // is often called from the `clicked` signal of a check box on that very page, and deleting
        // it at once would destroy the sender during its own signal.
        page->deleteLater();
    }
    const std::shared_ptr<Json> document = documentOf(m_container);
    const auto listPage
        = [this](const QString& allTitle, VisibilityMap& map, const std::vector<ListRow>& rows,
              char32_t emptyGlyph, const char* emptyKey) -> QWidget* {
        const AppTheme& theme = currentTheme();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* page = new QWidget;
        auto* list = new QVBoxLayout(page);
        list->setContentsMargins(0, 16, 0, 0);
        list->setSpacing(0);
        scroll->setWidget(page);
        leaveScrollUnpainted(scroll);
        if (rows.empty()) {
            auto* icon = new IconLabel(emptyGlyph, 64, page);
            icon->setColor(card_style::faded(theme.scheme.onSurfaceVariant, 0.5));
            auto* none = new QLabel(editorText(emptyKey), page);
            none->setFont(theme.texts.bodyLarge.font());
            none->setAlignment(Qt::AlignCenter);
            list->addStretch(1);
            list->addWidget(icon, 0, Qt::AlignHCenter);
            list->addSpacing(16);
            list->addWidget(none);
            list->addStretch(1);
            return scroll;
        }
        // With 3 of 5 entries true the row reports 3 and 5 and its box is clear; it is ticked when
        // both numbers match.
        const int visible = visibleCount(map);
        auto* all = new CheckRow(nullptr, allTitle,
            editorText("visibility.countVisible",
                { { "count", QString::number(visible) },
                    { "total", QString::number(map.size()) } }),
            true, page);
        all->box()->setChecked(visible == static_cast<int>(map.size()));
        list->addWidget(all);
        // `map` is a reference to a member of the dialog, so it outlives the page and the click
        // edits the dialog's own state. Using `clicked` means that the setChecked() calls made
        // while building do not trigger an edit.
        connect(all->box(), &QCheckBox::clicked, this, [this, &map](bool on) {
            // The ids are collected first so that the map is not changed while it is being
            // iterated.
            std::vector<QString> ids;
            for (const auto& [id, value] : map)
                ids.push_back(id);
            for (const QString& id : ids)
                map.set(id, on);
            rebuildLists();
        });
        auto* divider = new QFrame(page);
        divider->setFixedHeight(dividerThickness());
        divider->setStyleSheet(
            QStringLiteral("background: %1;").arg(theme.scheme.outlineVariant.name()));
        list->addWidget(divider);
        for (const ListRow& row : rows) {
            const bool* held = map.find(row.id);
            auto* line = new CheckRow(new RowBadge(row.color, row.glyph, nullptr), row.text.title,
                row.text.subtitle, false, page);
            // An id without an entry in the map counts as visible, for example an object added to
            // the play after the ticks were taken.
            line->box()->setChecked(!held || *held);
            list->addWidget(line);
            // The id is copied into the handler because `rows` is a local list that is gone by the
            // time the user clicks.
            connect(line->box(), &QCheckBox::clicked, this, [this, &map, key = row.id](bool on) {
                map.set(key, on);
                rebuildLists();
            });
        }
        list->addStretch(1);
        return scroll;
    };
    std::vector<ListRow> objects;
    std::vector<ListRow> branches;
    if (document) {
        const auto o = document->find("objects");
        if (o != document->end() && o->is_object())
            for (auto it = o->begin(); it != o->end(); ++it) {
                // An entry that cannot be parsed gets no row, and the rest of the list is still
                // shown.
                try {
                    const StrategyObject object = StrategyObject::fromJson(it.value());
                    objects.push_back({ QString::fromStdString(it.key()), presetObjectRowOf(object),
                        QColor::fromRgba(QRgb(object.color())), glyphOf(object.type()) });
                } catch (const std::exception&) {
                }
            }
        const auto b = document->find("branches");
        if (b != document->end() && b->is_object())
            for (auto it = b->begin(); it != b->end(); ++it) {
                try {
                    const TimelineBranch branch = TimelineBranch::fromJson(it.value());
                    // The subtitle names the frame at which the branch leaves, and a branch
                    // without a colour of its own gets a grey badge.
                    branches.push_back({ QString::fromStdString(it.key()),
                        PresetObjectRow { branch.name(),
                            editorText("visibility.branchPoint",
                                { { "frame", QString::number(branch.branchPoint()) } }) },
                        branch.color() ? QColor::fromRgba(QRgb(*branch.color())) : QColor(Qt::gray),
                        ShellIcons::accountTree });
                } catch (const std::exception&) {
                }
            }
    }
    // The maps go in by reference, so the ticks land in the same `m_objects` and `m_branches` that
    // create() stores.
    m_tabs->addTab(listPage(editorText("visibility.allObjects"), m_objects, objects,
                       outlined(glyphs::layers), "visibility.noObjectsInStrategy"),
        iconOfGlyph(glyphs::layers, QColor(0x9E9E9E), 18), editorText("visibility.objectsTab"));
    m_tabs->addTab(listPage(editorText("visibility.allBranches"), m_branches, branches,
                       outlined(ShellIcons::accountTree), "visibility.noBranchesInStrategy"),
        iconOfGlyph(ShellIcons::accountTree, QColor(0x9E9E9E), 18),
        editorText("visibility.branchesTab"));
    m_tabs->setCurrentIndex(shownTab);
}

// Asks isHidden() rather than isVisible(), so a message that was set is also reported while the
// dialog itself is not on screen.
QString FullPresetCreationDialog::message() const
{
    return m_messageBar->isHidden() ? QString() : m_message->text();
}

void FullPresetCreationDialog::showMessage(
    const QString& text, int64_t color, char32_t icon, int ms)
{
    m_message->setText(text);
    m_messageIcon->setCodePoint(icon);
    // The mask drops the alpha byte and the rest is written as six hex digits padded with zeros:
    // 0xFFFB8C00 becomes #fb8c00. The selector names the bar, so the rule does not reach the icon
    // and label inside it.
    m_messageBar->setStyleSheet(
        QStringLiteral("#preset-message { border-radius: 6px; "
                       "background: #%1; }")
            .arg(static_cast<uint>(color & 0xFFFFFF), 6, 16, QLatin1Char('0')));
    m_messageBar->show();
    // Cancels the previous message's timer. Otherwise a 3000 ms warning followed one second later
    // by an error would hide that error after two seconds instead of four.
    m_messageTimer.cancel();
    const auto alive = m_alive;
    m_messageTimer = Scheduler::current().singleShot(Scheduler::Milliseconds(ms), [this, alive] {
        if (*alive)
            m_messageBar->hide();
    });
}

// Checks the form, stores the preset and closes on success; on failure the dialog stays open with
// its input intact. Both checks come before setCreating(true), so an early return leaves the
// buttons usable.
Task<void> FullPresetCreationDialog::create()
{
    if (m_creating)
        co_return;
    const QString name = trimText(m_name->text());
    if (name.isEmpty()) {
        m_nameError->setText(editorText("general.required"));
        m_nameError->show();
        co_return;
    }
    // Clears an earlier complaint once the name is given, so that it does not stand beside the
    // branch warning.
    m_nameError->hide();
    // At least one branch has to be visible. There is no such rule for objects, so a preset may
    // hide all of them.
    if (visibleCount(m_branches) == 0) {
        showMessage(editorText("visibility.branchRequired"), 0xFFFB8C00, ShellIcons::warning, 3000);
        co_return;
    }
    setCreating(true);
    const auto alive = m_alive;
    VisibilityPresetManager::NewPreset preset;
    preset.name = name;
    preset.description = trimText(m_description->toPlainText());
    preset.visibilityMap = m_objects;
    preset.branchVisibilityMap = m_branches;
    const auto manager = m_container.notifier(visibilityPresetManagerProvider);
    // A failure is one also when its text is empty.
    std::optional<QString> failure;
    try {
        co_await manager->createPreset(std::move(preset));
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    // The dialog may have been destroyed during the wait. The flag is read through the coroutine's
    // own copy of the pointer, and no member may be touched before this test.
    if (!*alive)
        co_return;
    if (!failure) {
        // The parent is fetched before accept(), so the rest of this path uses just locals and no
        // longer depends on the dialog. The success message appears over the parent, and without a
        // parent there is none.
        QWidget* context = parentWidget();
        accept();
        if (context)
            AppSnack::of(context).show(editorSnackLook(SnackColors::green, ShellIcons::checkCircle),
                editorText("visibility.presetCreatedSuccess", { { "name", name } }), std::nullopt,
                Scheduler::Milliseconds { 3000 });
        co_return;
    }
    // Unlocks the form first, so the user can try again while the error is still on display.
    setCreating(false);
    showMessage(editorText("visibility.failedToCreatePreset", { { "error", *failure } }),
        0xFFE53935, ShellIcons::error, 4000);
}

} // namespace velmora
