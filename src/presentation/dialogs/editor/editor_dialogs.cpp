/*
 * Builds the editor's dialogs on the EditorDialog frame, along with the plain text and JSON
 * helpers behind them. Each show function is a coroutine that creates a self-deleting dialog,
 * fills it, awaits run() and then finishes. Where there is an answer, it sits in a shared optional
 * that the button handlers set before they call accept(); Cancel or Escape leaves it empty, so the
 * caller tells "no answer" from an empty one by the optional and not by the dialog's result code.
 * After the await just that shared value is read, since the dialog may be gone by then. The JSON
 * helpers touch no widgets and can be called without a dialog.
 */
#include "presentation/dialogs/editor/editor_dialogs.h"

#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/numbers.h"
#include "core/platform/editor_ports.h"
#include "core/text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace velmora {

namespace {

using Kind = EditorDialog::ButtonKind;

constexpr int shortcutsContentWidth = 420;

QString t(const char* key)
{
    return editorText(key);
}

QLabel* keyCap(const QString& label, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* cap = new QLabel(label, parent);
    QFont font = theme.texts.labelMedium.font();
    font.setWeight(QFont::DemiBold);
    cap->setFont(font);
    // A theme may leave these two colours unset; the cap then falls back to the plain surface and
    // the text colour, so that it still has a visible edge.
    const QColor fill = theme.scheme.surfaceContainerHighest.isValid()
        ? theme.scheme.surfaceContainerHighest
        : theme.scheme.surface;
    const QColor border = theme.scheme.outlineVariant.isValid() ? theme.scheme.outlineVariant
                                                                : theme.scheme.onBackground;
    cap->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; "
                                      "border-radius: 6px; padding: 2px 8px; }")
                           .arg(fill.name(), border.name()));
    // The cap keeps the size of its text, which leaves the rest of a shortcut row to the
    // description.
    cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return cap;
}

} // namespace

// ---- sandbox naming

std::optional<QString> acceptedSandboxName(const QString& text)
{
    // Spaces at the ends are dropped and inner ones stay: "  High press " becomes "High press",
    // while a text of spaces alone gives none.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

Task<std::optional<QString>> showSandboxNameDialog(QWidget* parent, const QString& initialName)
{
    // Shared between this coroutine and the handlers: the handlers die with the dialog, but the
    // answer must still be readable after the await.
    auto result = std::make_shared<std::optional<QString>>();
    auto* dialog = new EditorDialog(t("defaults.saveDialogTitle"), parent);
    dialog->setObjectName(QStringLiteral("sandbox_name_dialog"));
    // The field's label: its placeholder while empty, a caption above it once it holds a name.
    auto* label = new QLabel(t("fieldEditor.strategyNameHint"), dialog);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
    label->setPalette(muted);
    QFont caption = label->font();
    caption.setPixelSize(12);
    label->setFont(caption);
    label->setObjectName(QStringLiteral("sandbox_name_label"));
    dialog->content()->addWidget(label);
    auto* field = new QLineEdit(initialName, dialog);
    field->setPlaceholderText(t("fieldEditor.strategyNameHint"));
    field->setAccessibleName(t("fieldEditor.strategyNameHint"));
    field->setMinimumWidth(320);
    dialog->content()->addWidget(field);
    // The field got its initial text before textChanged was connected, so the caption's first
    // state has to be set by hand.
    label->setVisible(!initialName.isEmpty());
    QObject::connect(field, &QLineEdit::textChanged, label,
        [label](const QString& text) { label->setVisible(!text.isEmpty()); });
    // A blank name does nothing here: the dialog stays open and no result is written. The result
    // is set before accept(), because accept() is what lets the awaiting coroutine go on.
    const auto submit = [dialog, field, result] {
        if (const auto name = acceptedSandboxName(field->text())) {
            *result = name;
            dialog->accept();
        }
    };
    // Return follows the same path as the save button, so it refuses a blank name too.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    dialog->addAction(t("general.cancel"), Kind::text, [dialog] { dialog->reject(); });
    dialog->addAction(t("defaults.saveCopy"), Kind::filled, submit);
    field->setFocus();
    co_await dialog->run();
    co_return *result;
}

Task<std::optional<bool>> showSandboxLeaveDialog(QWidget* parent)
{
    // Three outcomes: true to save a copy, false to leave without one, and none when the dialog is
    // dismissed, for example with Escape. A caller must test for none before it reads the bool.
    auto result = std::make_shared<std::optional<bool>>();
    auto* dialog = new EditorDialog(t("defaults.saveDialogTitle"), parent);
    dialog->setObjectName(QStringLiteral("sandbox_leave_dialog"));
    auto* message = new QLabel(t("defaults.saveDialogMessage"), dialog);
    message->setWordWrap(true);
    dialog->content()->addWidget(message);
    // Leaving is an answer, so it also ends with accept(); the stored false, not the result code,
    // sets it apart from saving.
    dialog->addAction(t("general.leave"), Kind::text, [dialog, result] {
        *result = false;
        dialog->accept();
    });
    dialog->addAction(t("defaults.saveCopy"), Kind::filled, [dialog, result] {
        *result = true;
        dialog->accept();
    });
    co_await dialog->run();
    co_return *result;
}

// ---- the canvas's text prompt

Task<std::optional<QString>> showTextPromptDialog(QWidget* parent, const TextPromptRequest& request)
{
    // The request is a reference and is read only while the dialog is being built; the handlers
    // capture their own values, and nothing looks at it after the await.
    auto result = std::make_shared<std::optional<QString>>();
    auto* dialog = new EditorDialog(request.title, parent);
    dialog->setObjectName(QStringLiteral("text_prompt_dialog"));
    // An empty text is an answer too (a label left out); only Cancel gives none.
    // The field is made after the confirmation that reads it.
    auto text = std::make_shared<std::function<QString()>>();
    // The confirmation is copied into the field's options or its connection, and the copies share
    // one holder. Filling the holder later therefore reaches them all, whichever kind of field is
    // made. While the holder is still empty the answer would be an empty text.
    const auto confirm = [dialog, result, text] {
        *result = trimText(*text ? (*text)() : QString());
        dialog->accept();
    };
    if (request.multiline) {
        NoteTextField::Options options;
        options.hintText = request.hint;
        options.maxLength = request.maxLength;
        options.autofocus = true;
        // The multi-line field reports its own submit through this callback, which has to be in
        // the options before the field is constructed.
        options.onSubmit = confirm;
        auto* field = new NoteTextField(options, dialog);
        field->setObjectName(QStringLiteral("text_prompt_field"));
        field->setMinimumWidth(320);
        field->setText(request.initialText);
        *text = [field] { return field->text(); };
        dialog->content()->addWidget(field);
    } else {
        auto* line = new QLineEdit(request.initialText, dialog);
        line->setObjectName(QStringLiteral("text_prompt_line"));
        line->setPlaceholderText(request.hint);
        // The limit is optional; without one the line edit keeps Qt's own default.
        if (request.maxLength)
            line->setMaxLength(*request.maxLength);
        line->setMinimumWidth(320);
        *text = [line] { return line->text(); };
        QObject::connect(line, &QLineEdit::returnPressed, dialog, confirm);
        dialog->content()->addWidget(line);
        line->setFocus(Qt::OtherFocusReason);
    }
    dialog->addAction(t("general.cancel"), Kind::text, [dialog] { dialog->reject(); });
    dialog->addAction(t("general.ok"), Kind::filled, confirm);
    auto shown = dialog->run();
    co_await shown;
    co_return *result;
}

// ---- keyboard shortcuts

std::vector<ShortcutRow> shortcutRows()
{
    // The table holds translation keys, not translated words: t() runs again on every call, so the
    // static data never pins the texts to the language of the first call.
    struct Fixed {
        const char* key;
        const char* description;
    };
    static const std::array<Fixed, 12> tools = { {
        { "S / F1", "fieldEditor.tools.select" },
        { "M / F2", "fieldEditor.shortcutsDialog.multiSelect" },
        { "P / F3", "fieldEditor.tools.player" },
        { "B / F4", "fieldEditor.tools.ball" },
        { "C / F5", "fieldEditor.tools.marker" },
        { "T / F6", "fieldEditor.tools.text" },
        { "A / F7", "fieldEditor.shortcutsDialog.area" },
        { "D / F8", "fieldEditor.tools.pen" },
        { "R / F9", "fieldEditor.tools.arrow" },
        { "L", "fieldEditor.shortcutsDialog.lining" },
        { "G", "fieldEditor.tools.polygon" },
        { "E", "fieldEditor.shortcutsDialog.measure" },
    } };
    std::vector<ShortcutRow> rows;
    // A section heading is a row with an empty key, placed just before the rows it heads. The
    // order of this list is the order on screen.
    rows.push_back({ {}, t("fieldEditor.shortcutsDialog.toolsSection") });
    for (const Fixed& row : tools)
        rows.push_back({ QString::fromLatin1(row.key), t(row.description) });
    rows.push_back({ {}, t("fieldEditor.shortcutsDialog.editingSection") });
    rows.push_back({ QStringLiteral("Ctrl + Z"), t("general.undo") });
    rows.push_back({ QStringLiteral("Ctrl + Y"), t("general.redo") });
    // Keys that are named by words are translated as well, unlike the letter and function keys
    // above.
    rows.push_back({ t("fieldEditor.shortcutsDialog.turnKeys"),
        t("fieldEditor.shortcutsDialog.turnSelection") });
    rows.push_back({ t("fieldEditor.shortcutsDialog.deleteKey"),
        t("fieldEditor.shortcutsDialog.deleteSelection") });
    rows.push_back({ t("fieldEditor.shortcutsDialog.escapeKey"),
        t("fieldEditor.shortcutsDialog.cancelAction") });
    return rows;
}

Task<void> showKeyboardShortcutsDialog(QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new EditorDialog(t("fieldEditor.keyboardShortcutsMenu"), parent);
    dialog->setObjectName(QStringLiteral("shortcuts_dialog"));
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the width fixed and the list resized to the viewport, long descriptions wrap instead of
    // scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(shortcutsContentWidth);
    scroll->setMinimumHeight(520);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("shortcuts_content"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    // Automatic spacing is off because headings and rows need different gaps, which are added by
    // hand below.
    column->setSpacing(0);
    for (const ShortcutRow& row : shortcutRows()) {
        if (row.isSection()) {
            // A later section stands 12 px clear of the rows before it.
            if (column->count() > 0)
                column->addSpacing(12);
            auto* title = new QLabel(row.description, list);
            title->setObjectName(QStringLiteral("shortcut_section"));
            QFont font = theme.texts.titleSmall.font();
            font.setWeight(QFont::Bold);
            title->setFont(font);
            column->addWidget(title);
            column->addSpacing(8);
            continue;
        }
        auto* line = new QWidget(list);
        line->setObjectName(QStringLiteral("shortcut_row"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(keyCap(row.key, line));
        auto* description = new QLabel(row.description, line);
        description->setFont(theme.texts.bodyMedium.font());
        description->setWordWrap(true);
        layout->addWidget(description, 1);
        column->addWidget(line);
        // The gap follows the last row of a section too, so the next heading stands 6 + 12 = 18 px
        // below it.
        column->addSpacing(6);
    }
    // Takes up spare height, so that a short list stays at the top instead of spreading its rows.
    column->addStretch(1);
    // setWidget() takes ownership of the parentless list and also switches its background filling
    // on, so the calls that switch filling off have to come after it.
    scroll->setWidget(list);
    // The dialog's own surface shows behind the list.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    dialog->content()->addWidget(scroll);
    // There is nothing to answer here, so closing by the button or by Escape comes to the same for
    // the caller.
    dialog->addAction(t("general.close"), Kind::text, [dialog] { dialog->accept(); });
    co_await dialog->run();
}

// ---- link video

Task<std::optional<QString>> showLinkVideoDialog(QWidget* parent, LinkVideoRequest request)
{
    // None means cancelled, an empty string means no link, and other text is the new link. A
    // caller must not treat none and empty alike, or cancelling would drop the stored link.
    auto result = std::make_shared<std::optional<QString>>();
    auto* dialog = new EditorDialog(t("fieldEditor.videoReferenceTitle"), parent);
    dialog->setObjectName(QStringLiteral("link_video_dialog"));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("video_url"));
    field->addAction(iconOfGlyph(ShellIcons::videocam, currentTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    field->setMinimumWidth(380);
    field->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // The current link wins over the sample, and with neither the field starts empty. A current
    // link that is present but empty still counts as current, so the sample is not offered then.
    field->setText(request.currentUrl.value_or(request.sampleUrl.value_or(QString())));
    dialog->content()->addWidget(field);
    // The note credits the sample's title and channel, so it appears exactly when the field was
    // filled from the sample.
    if (!request.currentUrl && request.sampleUrl) {
        auto* note = new QLabel(
            editorText("fieldEditor.videoReference.sample",
                { { "title", request.sampleTitle }, { "channel", request.sampleChannel } }),
            dialog);
        note->setObjectName(QStringLiteral("sample_note"));
        note->setWordWrap(true);
        QColor faded = currentTheme().scheme.onSurface;
        faded.setAlphaF(0.6);
        // The colour is written with its alpha, since the plain name() would drop it: 0.6 of 255
        // is 153, so the text starts with #99.
        note->setStyleSheet(QStringLiteral("color: %1;").arg(faded.name(QColor::HexArgb)));
        dialog->content()->addWidget(note);
    }
    // The text is passed on as typed, neither trimmed nor checked. Saving an emptied field thus
    // gives an empty string, the same answer as Remove.
    const auto save = [dialog, field, result] {
        *result = field->text();
        dialog->accept();
    };
    QObject::connect(field, &QLineEdit::returnPressed, dialog, save);
    // Removal is offered only when there is a link to remove.
    if (request.currentUrl) {
        dialog->addAction(t("general.remove"), Kind::errorText, [dialog, result] {
            *result = QString();
            dialog->accept();
        });
    }
    dialog->addAction(t("general.cancel"), Kind::text, [dialog] { dialog->reject(); });
    dialog->addAction(t("general.save"), Kind::filled, save);
    field->setFocus();
    co_await dialog->run();
    co_return *result;
}

// ---- clarification

Task<std::optional<QString>> showClarificationDialog(QWidget* parent)
{
    auto result = std::make_shared<std::optional<QString>>();
    auto* dialog = new EditorDialog(t("fieldEditor.needsClarification"), parent);
    dialog->setObjectName(QStringLiteral("clarification_dialog"));
    auto* description = new QLabel(t("fieldEditor.needsClarificationDesc"), dialog);
    description->setWordWrap(true);
    dialog->content()->addWidget(description);
    dialog->content()->addSpacing(16);
    auto* field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("clarification_text"));
    field->setPlaceholderText(t("fieldEditor.needsClarificationHint"));
    // Room for three lines plus 16 px for the field's own margins: with a line spacing of 17 px
    // that is 3 * 17 + 16 = 67 px.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    field->setMinimumWidth(360);
    dialog->content()->addWidget(field);
    dialog->addAction(t("general.cancel"), Kind::text, [dialog] { dialog->reject(); });
    // Return starts a new line in this field, so sending takes the button. The text goes out as
    // typed, and an empty one is still an answer, distinct from the none of Cancel.
    dialog->addAction(t("general.send"), Kind::filled, [dialog, field, result] {
        *result = field->toPlainText();
        dialog->accept();
    });
    co_await dialog->run();
    co_return *result;
}

// ---- JSON export

namespace {

// These are removed from the top level only; the same names deeper in the strategy stay. A new
// top-level field is exported unless it is added here.
constexpr std::array<const char*, 10> kStrippedKeys = { "id", "createdAt", "modifiedAt", "version",
    "checksum", "lastModifiedByDevice", "deletedAt", "groupId", "description", "tags" };
// For metadata the rule is the reverse: only the keys listed here survive stripping, so a new
// metadata key that should be kept has to be added.
constexpr std::array<const char*, 15> kKeptMetadata
    = { "viewport_zoom", "viewport_pan_normalized_x", "viewport_pan_normalized_y",
          "viewport_rotation", "viewport_view_width", "viewport_view_height",
          "viewport_view_offset_x", "viewport_view_offset_y", "viewer_frame_center_x",
          "viewer_frame_center_y", "viewer_frame_width", "viewer_frame_height",
          "viewer_frame_rotation", "global_object_scale", "halfFieldMode" };

// Integers and fractions both pass through double, so they share one number format. A stored
// string keeps its JSON quotes, which shows that it is not a number.
QString numberText(const Json& value)
{
    if (value.is_number())
        return formatDouble(value.get<double>());
    if (value.is_null())
        return QStringLiteral("null");
    // Any other stored value is shown as its JSON text.
    return QString::fromStdString(value.dump());
}

// Builds one line per pair, with the first name shown and the second looked up, in the order of
// the pairs. A key that is absent is written as null, such as "viewport_rotation": null, so the
// number of lines stays the same. The lines are joined by commas without surrounding braces, so
// the result is for reading and is not a JSON document.
QString viewLines(const Json& source, std::span<const std::pair<const char*, const char*>> keys)
{
    QStringList lines;
    for (const auto& [label, key] : keys) {
        const auto it = source.find(key);
        const QString value = it == source.end() ? QStringLiteral("null") : numberText(*it);
        lines.append(QStringLiteral("\"") + QLatin1String(label) + QStringLiteral("\": ") + value);
    }
    return lines.join(QStringLiteral(",\n"));
}

} // namespace

QString exportJsonText(const Json& strategy, bool strip)
{
    // The work is done on a copy, so the caller's strategy keeps all its fields and can be
    // exported again unstripped.
    Json map = strategy;
    // Keys can be erased from an object only, so any other kind of value is written out unchanged
    // even when stripping is asked for. Erasing a key that is absent does nothing.
    if (strip && map.is_object()) {
        for (const char* key : kStrippedKeys)
            map.erase(key);
        // The kept keys are collected in a new object, which replaces the old metadata as a whole;
        // nothing unlisted can slip through.
        Json kept = Json::object();
        const auto metadata = map.find("metadata");
        if (metadata != map.end() && metadata->is_object()) {
            for (const char* key : kKeptMetadata) {
                if (const auto it = metadata->find(key); it != metadata->end())
                    kept[key] = *it;
            }
        }
        // Written even when nothing was kept: a stripped strategy without metadata, or with
        // metadata that is not an object, comes out with an empty object there.
        map["metadata"] = kept;
    }
    // The text is indented by two spaces, and that white space counts in the size and in the QR
    // check, which both measure this text.
    return QString::fromStdString(map.dump(2));
}

bool fitsQrCode(qsizetype characters)
{
    // The limit itself still fits: 3072 passes and 3073 does not.
    return characters <= 3072;
}

QString sizeInKilobytes(qsizetype characters)
{
    // Always two decimals: 1536 gives "1.50". The rounding hides small differences, as 3072 and
    // 3073 both read "3.00", so the QR check has to use the count and not this text.
    return QString::number(double(characters) / 1024.0, 'f', 2);
}

QString liveViewportText(const Json& live)
{
    // The live view uses short keys, but its lines carry the names of the saved metadata, so the
    // two blocks in the export dialog can be compared line by line.
    static const std::array<std::pair<const char*, const char*>, 4> keys = { {
        { "viewport_zoom", "zoom" },
        { "viewport_pan_normalized_x", "pan_normalized_x" },
        { "viewport_pan_normalized_y", "pan_normalized_y" },
        { "viewport_rotation", "rotation" },
    } };
    return viewLines(live, keys);
}

std::optional<QString> savedViewportText(const Json& strategy)
{
    const auto metadata = strategy.find("metadata");
    // The zoom decides whether a view was saved at all. Once it is there the block is shown, and
    // any other missing value reads null.
    if (metadata == strategy.end() || !metadata->is_object()
        || !metadata->contains("viewport_zoom"))
        return std::nullopt;
    static const std::array<std::pair<const char*, const char*>, 5> keys = { {
        { "viewport_zoom", "viewport_zoom" },
        { "viewport_pan_normalized_x", "viewport_pan_normalized_x" },
        { "viewport_pan_normalized_y", "viewport_pan_normalized_y" },
        { "viewport_rotation", "viewport_rotation" },
        { "global_object_scale", "global_object_scale" },
    } };
    return viewLines(*metadata, keys);
}

Task<void> showJsonExportDialog(QWidget* parent, JsonExportRequest request)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new EditorDialog(t("fieldEditor.strategyRawJson"), parent);
    dialog->setObjectName(QStringLiteral("json_export_dialog"));
    dialog->setFixedWidth(648);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    // The saved view is shown just for comparison with the live one, so without a live viewport
    // neither block appears.
    if (request.liveViewport) {
        auto* label = new QLabel(QStringLiteral("Current Viewport (live)"), dialog);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        dialog->content()->addWidget(label);
        auto* live = new QLabel(liveViewportText(*request.liveViewport), dialog);
        live->setObjectName(QStringLiteral("live_viewport"));
        // Each setFont() takes a copy, so the one font object serves both sizes: 11 px here and 12
        // px for the preview, without changing the labels already made.
        mono.setPixelSize(11);
        live->setFont(mono);
        live->setTextInteractionFlags(Qt::TextSelectableByMouse);
        dialog->content()->addWidget(live);
        if (const auto saved = savedViewportText(request.strategy)) {
            auto* savedLabel = new QLabel(QStringLiteral("Saved Viewport (metadata)"), dialog);
            savedLabel->setFont(bold);
            dialog->content()->addWidget(savedLabel);
            auto* stored = new QLabel(*saved, dialog);
            stored->setObjectName(QStringLiteral("saved_viewport"));
            stored->setFont(mono);
            stored->setTextInteractionFlags(Qt::TextSelectableByMouse);
            dialog->content()->addWidget(stored);
        }
    }
    auto* strip = new QCheckBox(t("defaults.stripForDefaults"), dialog);
    strip->setObjectName(QStringLiteral("strip_for_defaults"));
    dialog->content()->addWidget(strip);
    auto* size = new QLabel(dialog);
    size->setObjectName(QStringLiteral("size_info"));
    QFont bold = size->font();
    bold.setBold(true);
    size->setFont(bold);
    dialog->content()->addWidget(size);
    auto* qr = new QFrame(dialog);
    qr->setObjectName(QStringLiteral("qr_fit"));
    auto* qrRow = new QHBoxLayout(qr);
    qrRow->setContentsMargins(8, 8, 8, 8);
    qrRow->setSpacing(8);
    // The icon is only a starting value; the first refresh sets the icon, its colour and the text
    // to match the real size.
    auto* qrIcon = new IconLabel(ShellIcons::checkCircle, 20, qr);
    qrIcon->setObjectName(QStringLiteral("qr_fit_icon"));
    qrRow->addWidget(qrIcon, 0, Qt::AlignTop);
    auto* qrText = new QLabel(qr);
    qrText->setObjectName(QStringLiteral("qr_fit_text"));
    qrText->setWordWrap(true);
    qrRow->addWidget(qrText, 1);
    dialog->content()->addWidget(qr);
    auto* previewLabel = new QLabel(t("fieldEditor.jsonPreview"), dialog);
    previewLabel->setFont(bold);
    dialog->content()->addWidget(previewLabel);
    auto* preview = new QPlainTextEdit(dialog);
    preview->setObjectName(QStringLiteral("json_preview"));
    preview->setReadOnly(true);
    mono.setPixelSize(12);
    preview->setFont(mono);
    preview->setMinimumHeight(220);
    dialog->content()->addWidget(preview, 1);

    const bool dark = request.isDark;
    // The lambda keeps its own copy of the whole strategy and builds the text from it each time.
    // Unticking the box therefore brings the stripped fields back, which would fail if it worked
    // on the text already in the preview.
    const auto refresh = [=, strategy = request.strategy] {
        const QString text = exportJsonText(strategy, strip->isChecked());
        const QString kb = sizeInKilobytes(text.size());
        size->setText(editorText("fieldEditor.sizeInfo",
            { { "sizeKB", kb }, { "sizeBytes", QString::number(text.size()) } }));
        // Judged on the text as it is shown now, so ticking the strip box can turn the verdict
        // from too large to fitting.
        const bool fits = fitsQrCode(text.size());
        // Material green and orange in their shades for the light and the dark theme.
        const QColor box = fits ? (dark ? QColor(0x4D1B5E20) : QColor(0xFFC8E6C9))
                                : (dark ? QColor(0x4DE65100) : QColor(0xFFFFE0B2));
        const QColor border = fits ? (dark ? QColor(0xFF388E3C) : QColor(0xFF4CAF50))
                                   : (dark ? QColor(0xFFF57C00) : QColor(0xFFFF9800));
        const QColor mark = fits ? (dark ? QColor(0xFF81C784) : QColor(0xFF2E7D32))
                                 : (dark ? QColor(0xFFFFB74D) : QColor(0xFFEF6C00));
        const QColor ink = fits ? (dark ? QColor(0xFFA5D6A7) : QColor(0xFF1B5E20))
                                : (dark ? QColor(0xFFFFCC80) : QColor(0xFFE65100));
        qr->setProperty("fits", fits);
        qrIcon->setCodePoint(fits ? ShellIcons::checkCircle : ShellIcons::warning);
        qrIcon->setColor(mark);
        qrText->setText(fits ? t("fieldEditor.shouldFitQr")
                             : editorText("fieldEditor.tooLargeForQr", { { "sizeKB", kb } }));
        qrText->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ink.name()));
        // The rule names the box because a QLabel is a QFrame too: a plain QFrame rule would also
        // draw the border around the text inside.
        qr->setStyleSheet(QStringLiteral("QFrame#qr_fit { background: %1; border: 1px solid %2; "
                                         "border-radius: 8px; }")
                              .arg(box.name(QColor::HexArgb), border.name()));
        preview->setPlainText(text);
    };
    // Fills the empty widgets once by hand; toggled fires only on a change, so the dialog would
    // otherwise open blank.
    refresh();
    QObject::connect(strip, &QCheckBox::toggled, dialog, refresh);
    QPushButton* copy
        = dialog->addAction(t("fieldEditor.copyToClipboard"), Kind::text, [dialog, preview] {
              // Copies what the preview shows, so the strip box decides what lands on the
              // clipboard, and the size in the message belongs to the copied text. The dialog
              // stays open afterwards.
              const QString text = preview->toPlainText();
              QGuiApplication::clipboard()->setText(text);
              // The message is asked for on the parent when there is one, and on the dialog itself
              // only when it has none.
              AppSnack::of(dialog->parentWidget() ? dialog->parentWidget() : dialog)
                  .show(AppSnackKind::info,
                      editorText("fieldEditor.jsonCopiedSize",
                          { { "size", sizeInKilobytes(text.size()) } }),
                      std::nullopt, std::chrono::milliseconds(2000));
          });
    copy->setIcon(glyphIcon(ShellIcons::contentCopy, currentTheme().accentText(), 18));
    copy->setIconSize(QSize(18, 18));
    dialog->addAction(t("general.close"), Kind::text, [dialog] { dialog->accept(); });
    (void)theme;
    co_await dialog->run();
}

} // namespace velmora
