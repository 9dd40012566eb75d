#pragma once

#include "presentation/widgets/holder_widget.h"

#include <QString>

class QVBoxLayout;

namespace velmora {

class ScrolledBarShadow;

namespace routing {
class AppRouter;
}

// A page pushed from the settings: the title bar with the way back, and one body below it that
// the page replaces as its state changes. UI thread.
class SettingsSubpage : public HolderWidget {
public:
    SettingsSubpage(state::ProviderContainer& container, routing::AppRouter& router,
        const QString& objectName, const QString& title, QWidget* parent);

    routing::AppRouter& router() const { return *m_router; }

protected:
    // Puts `body` (taken over) in place of the one shown.
    void setBody(QWidget* body);
    // `inside` centred in a new body widget.
    QWidget* centred(QWidget* inside);

private:
    routing::AppRouter* m_router;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_shown = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
};

} // namespace velmora
