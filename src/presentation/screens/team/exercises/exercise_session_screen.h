#pragma once

#include "presentation/providers/team/exercises/exercise_session.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// "/exercises/:planId": the quiz on a team plan's exercises due, one step at a time on the dark
// study surface, ending on the summary ("Again" only while exercises are still due). The close
// button leaves at any time; answers already given stay stored. UI thread.
class ExerciseSessionScreen : public HolderWidget {
public:
    enum class Content { loading, empty, step, summary };

    ExerciseSessionScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString planId, ExerciseSessionSource source, QWidget* parent = nullptr);

    // The source named exactly by the text; home for anything else.
    static ExerciseSessionSource sourceFrom(const std::optional<QString>& text);
    static void registerRoute();

    Content content() const { return m_content; }
    ExerciseSessionSource source() const { return m_source; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void next();
    void exit();
    void show(QWidget* body, Content content);

    routing::AppRouter& m_router;
    QString m_planId;
    ExerciseSessionSource m_source;
    Content m_content = Content::loading;
    QWidget* m_body = nullptr;
    QWidget* m_close = nullptr;
    std::optional<QString> m_shownStep; // the seed id of the step on screen
    bool m_againOffered = false;
};

} // namespace velmora
