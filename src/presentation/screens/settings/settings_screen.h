#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/subscription.h"

#include <QColor>
#include <QString>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class SettingsSectionCard;

// The page at "/settings": while the theme preferences load a progress mark alone, when they
// failed "Failed to load theme settings", else the sections as cards in one scrolling column at
// most 600 wide and centred, over the bottom navigation on its fifth destination. Each section
// watches its own holders and rebuilds its own rows. UI thread.
class SettingsScreen : public HolderWidget {
public:
    enum class Body { loading, failed, page };
    static constexpr int kMaxWidth = 600;

    SettingsScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    Body body() const { return m_body; }
    // The shown sections' cards, in order.
    QList<SettingsSectionCard*> sections() const;
    QWidget* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The version and build number once the package information has arrived; empty before.
    QString version() const { return m_version; }
    QString buildNumber() const { return m_buildNumber; }
    routing::AppRouter& router() const { return *m_router; }

    static void registerRoute();

protected:
    void rebuild() override;

private:
    void showBody(Body body, bool anew = false);
    void followTheme();
    void buildPage();
    void loadPackageInfo();

    routing::AppRouter* m_router;
    Body m_body = Body::loading;
    bool m_built = false;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_column = nullptr;
    QScrollArea* m_scroll = nullptr;
    // The rows take the theme's colours when they are made: the surface the page was built on.
    QRgb m_builtSurface = 0;
    Subscription m_themeWatch;
    QLabel* m_versionLabel = nullptr;
    QString m_version;
    QString m_buildNumber;
};

} // namespace velmora
