#pragma once

#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace routing {
class AppRouter;
}

class SettingsRow;

// "Manage Shares": how many of the user's links are live now, with the way to "/shares". Asks
// for a fresh share list each time it is put on screen. UI thread.
class ManageSharesTile : public HolderWidget {
public:
    ManageSharesTile(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    SettingsRow* row() const { return m_row; }
    // What the subtitle says for `live` live links.
    static QString countText(int64_t live);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    routing::AppRouter* m_router;
    SettingsRow* m_row = nullptr;
    // What the row shows (kind, count, language, surface): a change of holders that leaves it
    // the same keeps the row.
    QString m_shown;
};

// A glyph with a count badge in `badge` colour, the badge only for a count above 0.
QWidget* badgedIcon(char32_t glyph, int64_t count, const QColor& badge, const QColor& color);

} // namespace velmora
