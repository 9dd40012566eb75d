#pragma once

#include "core/async/task.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;

namespace velmora {

// What the folder form answers: the trimmed name (never empty), the description with its
// whitespace runs made single blanks and trimmed, and the chosen colour (none: no colour).
struct BrowserFolderFormResult {
    std::optional<int64_t> colorArgb;
    QString description;
    QString name;
    friend bool operator==(const BrowserFolderFormResult&, const BrowserFolderFormResult&)
        = default;
};

// The dialog of a folder's (or template group's) name, description and colour. UI thread.
class BrowserFolderForm : public BrowserDialogFrame {
public:
    // No colour, then the twelve 500 shades: blue, green, orange, purple, red, teal, pink,
    // amber, indigo, cyan, lime, deep orange.
    static const std::vector<std::optional<int64_t>>& colorChoices();

    BrowserFolderForm(const QString& title, const QString& initialName,
        const QString& initialDescription, std::optional<int64_t> initialColorArgb,
        QWidget* parent = nullptr);

    // Shows the form; none when it is cancelled or dismissed.
    static Task<std::optional<BrowserFolderFormResult>> show(QWidget* context, const QString& title,
        const QString& initialName = {}, const QString& initialDescription = {},
        std::optional<int64_t> initialColorArgb = std::nullopt);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* descriptionField() const { return m_description; }
    // The colour row: one swatch per colour choice, in order.
    QWidget* swatchRow() const { return m_swatches; }
    const std::optional<int64_t>& chosenColor() const { return m_color; }
    void chooseColor(std::optional<int64_t> colorArgb);
    // Save: closes with the result unless the trimmed name is empty.
    void submit();
    void cancel();

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
    std::optional<int64_t> m_color;
    QWidget* m_swatches;
};

} // namespace velmora
