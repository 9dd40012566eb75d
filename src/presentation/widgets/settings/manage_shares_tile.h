#pragma once

#include "presentation/widgets/holder_widget.h"

#include <QString>

#include <functional>

namespace velmora {

namespace routing {
class AppRouter;
}

class SettingsRow;

// A settings row with a count: while loading its icon, the title, "Loading..." and a spinner;
// failed, a grey icon, the failure text and a chevron; else the icon badged with the count, the
// count's text and a chevron. A press on the last two runs `open`. The row is made anew only
// when what it shows changes: a refresh that ends where it began keeps it. UI thread.
class CountTile : public HolderWidget {
public:
    SettingsRow* row() const { return m_row; }

protected:
    CountTile(state::ProviderContainer& container, QWidget* parent);

    struct Shown {
        bool loading = false;
        bool failed = false;
        int64_t count = 0;
        char32_t icon = 0;
        QString title;
        // The failure's text when failed, else the count's.
        QString text;
        std::function<void()> open;
    };
    void showCount(const Shown& shown);

private:
    SettingsRow* m_row = nullptr;
    // What the row shows (kind, count, title, colours).
    QString m_shown;
};

// "Manage Shares": how many of the user's links are live now, with the way to "/shares". Asks
// for a fresh share list each time it is put on screen. UI thread.
class ManageSharesTile : public CountTile {
public:
    ManageSharesTile(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    // What the subtitle says for `live` live links.
    static QString countText(int64_t live);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    routing::AppRouter* m_router;
};

// A glyph with a count badge in `badge` colour, the badge only for a count above 0.
QWidget* badgedIcon(char32_t glyph, int64_t count, const QColor& badge, const QColor& color);

} // namespace velmora
