#pragma once

#include "presentation/widgets/holder_widget.h"

#include <QMap>
#include <QString>

#include <optional>
#include <tuple>

class QLabel;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// The discover screen's tutorials: the hero that opens the suggested tutorial ("Start Tutorial",
// or "Review Tutorials" once all are done), for a coach the home screen tour tile, the role's
// lessons in two sections and the way to the help centre. Keeps no state. UI thread.
class DiscoverTutorialTab : public HolderWidget {
public:
    DiscoverTutorialTab(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);

    // The tutorial the hero opens: the suggestion, else the role's first.
    QString heroTutorial() const;
    bool allDone() const;
    // The hero's play icon's scale now (1 at rest).
    double heroIconScale() const;

protected:
    void rebuild() override;

private:
    class PulsingPlayIcon;
    void open(const QString& tutorialId);

    routing::AppRouter* m_router;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    PulsingPlayIcon* m_heroIcon = nullptr;
    // What the shown body was built from: a change of anything else builds nothing.
    std::optional<std::tuple<bool, QMap<QString, bool>, int, int, std::optional<QString>>> m_shown;
};

} // namespace velmora
