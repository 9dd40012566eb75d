#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/strategy_object.h"

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velmora {

class LinesLabel;

struct AppTheme;

// One object of the open play as the layers list shows it.
struct ObjectListItem {
    QString id;
    // Shared with the panel's cache of read objects, so a rebuild copies no properties.
    std::shared_ptr<const StrategyObject> object;
    bool isVisible = true;
};

// The layers tab of the editor's side panel: every object of the open play grouped by kind with
// its global visibility (show all, hide all, one eye per group and per object, a tap selects the
// object), and the play's visibility presets unless a template is edited. It keeps no data: it
// watches the live document and the visibility holders and writes through them; nothing goes
// into the undo history.
//
//     auto* layers = new LayersPanel(container, /*isTemplate=*/false, tabs);
//
// UI thread.
class LayersPanel : public HolderWidget {
public:
    LayersPanel(state::ProviderContainer& container, bool isTemplate, QWidget* parent = nullptr);
    ~LayersPanel() override;

    // The one-line title of a free text: its first line, trimmed, at most 30 UTF-16 units
    // (never half a surrogate pair), with "..." when anything was left out.
    static QString layerTitle(const QString& text);
    // The row label of an object ("Player 7", "Ana (#7)", a text's title, else its name).
    static QString displayName(const StrategyObject& object);
    // The objects of `document` by kind, each kind sorted by colour, then name; objects that
    // cannot be read are left out.
    static std::map<StrategyObjectType, std::vector<ObjectListItem>> groupObjects(
        const Json* document, const OrderedMap<QString, bool>& visibility);
    // The objects read last time with their entries, row labels and row keys: an edit changes
    // one object, so a rebuild reads, names and compares only that one again.
    struct DecodedEntry;
    struct DecodedObjects;
    // What the panel shows, one line per element: "buttons", "presets-header",
    // "preset <name>[ active]", "more <text>", "no-presets", "empty",
    // "group <header>", "row <label>[ hidden]".
    const QStringList& lines() const { return m_lines; }
    // The row, group eye, group header or preset row whose line is `line` (or null).
    QWidget* widgetFor(const QString& line) const;
    // A running deletion (tests await it).
    const std::optional<Task<void>>& deletion() const { return m_deletion; }

    void setVisible(bool visible) override;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPresets(const AppTheme& theme);
    void addGroup(const QString& title, char32_t glyph, const std::vector<ObjectListItem>& items,
        const AppTheme& theme);
    Task<void> deletePreset(QString id, QString name);
    void note(const QString& line, QWidget* widget = nullptr);
    using Groups = std::map<StrategyObjectType, std::vector<ObjectListItem>>;
    // Reads what changed since the last rebuild into m_decoded, noting whether the rows changed
    // apart from their labels, and gives what the rest of the panel is built from: equal keys
    // and unchanged rows let a rebuild only rename the rows read again.
    QString refreshDecoded(const Json* document, const OrderedMap<QString, bool>& visibility);
    // Every entry, compared with the one read last.
    void readAllObjects(const Json* document, const OrderedMap<QString, bool>& visibility);
    // Only the entries `changed` names; false, with nothing read, when these cannot stand for
    // the whole document (an entry unknown, or one that becomes readable or unreadable).
    bool readNamedObjects(const Json* document, const OrderedMap<QString, bool>& visibility,
        const std::vector<std::string>& changed);
    static void takeRead(DecodedEntry& known, const Json& entry,
        std::shared_ptr<const StrategyObject> object, bool& rowsChanged);
    Groups decodedGroups() const;
    void renameChangedRows();

    struct RowRef {
        LinesLabel* label;
        int line;
        int rowWidget;
        int eyeWidget;
        bool isVisible;
        QString shown; // the name the label was last given
    };

    bool m_isTemplate;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    QStringList m_lines;
    std::vector<std::pair<QString, QWidget*>> m_widgets;
    std::map<QString, bool> m_collapsed;
    QString m_structureKey;
    std::map<QString, RowRef> m_rows;
    std::optional<Task<void>> m_deletion;
    int m_builtWidth = 0;
    std::unique_ptr<DecodedObjects> m_decoded;
    // Whether the global visibility told of a change since the flags were last read.
    bool m_flagsMayDiffer = true;
    // Whether a rebuild was skipped while the panel was hidden.
    bool m_behind = false;
};

} // namespace velmora
