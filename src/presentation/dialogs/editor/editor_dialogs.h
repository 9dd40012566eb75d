#pragma once

#include "core/async/task.h"
#include "core/json.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace velmora {

// ---- the sandbox naming dialog

// The name a text field holds as a sandbox copy's name: trimmed at both ends; none when
// nothing remains.
std::optional<QString> acceptedSandboxName(const QString& text);
// "Save as your own strategy?": the accepted name, or none when cancelled or dismissed.
Task<std::optional<QString>> showSandboxNameDialog(QWidget* parent, const QString& initialName);

// The question before leaving a changed sandbox: true for "Save Copy", false for "Leave", none
// when dismissed.
Task<std::optional<bool>> showSandboxLeaveDialog(QWidget* parent);

// ---- the canvas's text prompt

struct TextPromptRequest;
// The label of an area, a shape or a line the canvas asks for: the title, the field with the
// hint (multi-line: Enter confirms, Shift+Enter breaks the line, 4 lines shown; or one line whose
// Enter confirms), Cancel and "OK". The trimmed text, possibly empty (the label is optional), or
// none when cancelled or dismissed.
Task<std::optional<QString>> showTextPromptDialog(
    QWidget* parent, const TextPromptRequest& request);

// ---- the keyboard shortcuts sheet

struct ShortcutRow {
    // Empty for a section title.
    QString key;
    QString description;
    bool isSection() const { return key.isEmpty(); }
};
// The sheet's sections and rows, top to bottom.
std::vector<ShortcutRow> shortcutRows();
Task<void> showKeyboardShortcutsDialog(QWidget* parent);

// ---- the link video dialog

struct LinkVideoRequest {
    // The play's current video address, if any.
    std::optional<QString> currentUrl;
    // A sample clip to fill in: its watch address, title and channel.
    std::optional<QString> sampleUrl;
    QString sampleTitle;
    QString sampleChannel;
};
// The answer: the field's text (Save, Enter), the empty text (Remove), none (Cancel).
Task<std::optional<QString>> showLinkVideoDialog(QWidget* parent, LinkVideoRequest request);

// ---- the clarification dialog

// The player's note (possibly empty) on "Send", none on "Cancel".
Task<std::optional<QString>> showClarificationDialog(QWidget* parent);

// ---- the JSON export dialog

// The text the dialog shows and copies: the play's map indented by two spaces; stripped of the
// record keys and down to the listed metadata keys when `strip`.
QString exportJsonText(const Json& strategy, bool strip);
// Whether text of `characters` characters should fit in a QR code (3072 or fewer).
bool fitsQrCode(qsizetype characters);
// "1.23": characters / 1024 with two decimals.
QString sizeInKilobytes(qsizetype characters);
// The view box's lines: the live view (four keys), then the stored view when the play's metadata
// has "viewport_zoom" (five keys, "null" for missing ones).
QString liveViewportText(const Json& liveViewport);
std::optional<QString> savedViewportText(const Json& strategy);

struct JsonExportRequest {
    Json strategy;
    bool isDark = false;
    // "zoom", "pan_normalized_x", "pan_normalized_y", "rotation"; none when not readable.
    std::optional<Json> liveViewport;
};
// Completes when the dialog is closed. `copied` is told the copied text's size in kilobytes.
Task<void> showJsonExportDialog(QWidget* parent, JsonExportRequest request);

} // namespace velmora
