#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/history_action.h"

#include "core/date_time.h"

#include <QString>
#include <QStringList>

class QVBoxLayout;

namespace velmora {

// The history tab of the editor's side panel: the undo and redo history of the open play as a
// read-only list (a header with both counts, the redo entries with the farthest on top, then the
// undo entries newest first), or an empty state. It follows `historyManagerProvider` and has no
// controls.
//
//     auto* history = new HistoryPanel(container, tabs);
//
// UI thread.
class HistoryPanel : public HolderWidget {
public:
    explicit HistoryPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    // What the panel shows, one line per element: "empty", "header <undo> <redo>",
    // "section <title>", "<undo|redo> <title> | <age>".
    const QStringList& lines() const { return m_lines; }

    // The age of an action stamped `timestamp` at `now`: "59s ago", "1m ago", "23h ago", "1d ago".
    static QString formatAge(const DateTime& timestamp, const DateTime& now);
    // The kind's name where an action has no description.
    static QString actionTypeName(HistoryActionType type);

protected:
    void rebuild() override;

private:
    QVBoxLayout* m_list = nullptr;
    QWidget* m_content = nullptr;
    QStringList m_lines;
};

} // namespace velmora
