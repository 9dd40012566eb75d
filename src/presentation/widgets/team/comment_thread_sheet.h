#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/team/team_comment_models.h"

#include "core/async/task.h"

#include <QString>

#include <cstdint>
#include <optional>

class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

// What the question sheet is opened on: a team play ("strategy", optionally at a zero-based
// frame) or a team plan ("plan"); no anchor lists every question of the team.
struct ThreadAnchor {
    std::optional<QString> type;
    std::optional<QString> id;
    std::optional<int64_t> frameNumber;
};

// The subject line of a thread or anchor: the play's or plan's name once it resolves, else
// "Training plan" for a plan and "Team strategy" for anything else.
QString threadSubjectLabel(state::ProviderContainer& container, const QString& anchorType,
    const std::optional<QString>& anchorId);

// Whether `thread` has a message newer than the member's read mark (`readAt`).
bool threadUnread(const CommentThread& thread, const std::optional<DateTime>& readAt);

// A team's question sheet with its own page stack: the thread list, a thread with its messages
// and reply box, and the page that asks a new question. Threads and messages follow the team's
// holders; bodies and names are shown as plain text. Locked account keys show a notice with an
// unlock action in place of messages and composers. UI thread.
class CommentThreadSheet : public HolderWidget {
public:
    enum class Page { list, thread, newQuestion };

    CommentThreadSheet(state::ProviderContainer& container, routing::AppRouter& router,
        ThreadAnchor anchor, QWidget* parent = nullptr);
    ~CommentThreadSheet() override;

    // Over the window of `context` at 80 % of its height; completes when the sheet closes.
    static Task<void> show(QWidget* context, state::ProviderContainer& container,
        routing::AppRouter& router, ThreadAnchor anchor = {});

    const ThreadAnchor& anchor() const { return m_anchor; }
    Page page() const;
    int depth() const;
    // Pushes the page of `thread`; marks it read without waiting.
    void openThread(const CommentThread& thread);
    void openNewQuestion();
    // The new-question page gives way to the page of the thread it opened.
    void replaceWithThread(const CommentThread& thread);
    // Pops the top page; false on the list.
    bool popPage();
    routing::AppRouter& router() const { return *m_router; }
    // The height the sheet asks for: 80 % of the window it opens over.
    void setPreferredHeight(int height) { m_preferredHeight = height; }
    QSize sizeHint() const override;
    // The sheet is as tall as it asks to be, whatever its first page holds.
    bool hasHeightForWidth() const override { return false; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void push(QWidget* page);

    routing::AppRouter* m_router;
    ThreadAnchor m_anchor;
    QStackedWidget* m_stack;
    int m_preferredHeight = 560;
};

} // namespace velmora
