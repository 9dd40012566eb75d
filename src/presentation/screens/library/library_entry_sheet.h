#pragma once

#include "core/async/task.h"
#include "data/models/community/default_content_models.h"
#include "presentation/widgets/holder_widget.h"

#include <QColor>
#include <QStringList>

#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class EdgeFadeScrollHint;

// The card of one built-in entry in the drill library: its field picture, name, description
// and topic tags and, when the entry has a coaching sheet, the facts, sections and variants;
// below them "Open on the field" and "Save to my Playbook". Watches the entry's sheet while it
// is shown: a skeleton while it loads, nothing for no sheet or a failed load. UI thread.
class LibraryEntrySheet : public HolderWidget {
public:
    enum class Body { loading, sheet, none };
    static constexpr int maxDialogWidth = 720;
    static constexpr int maxDialogHeight = 760;

    // `router` may be none (the buttons then open nothing).
    LibraryEntrySheet(state::ProviderContainer& container, routing::AppRouter* router,
        DefaultEntry entry, QWidget* parent = nullptr);

    // Records "library_item_viewed", then shows the sheet over the window of `context`: a
    // bottom sheet when the window is phone-sized, else a centred dialog. Completes when it
    // closes.
    static Task<void> show(QWidget* context, state::ProviderContainer& container,
        routing::AppRouter* router, DefaultEntry entry);
    // The theme's high surface container, else its surface.
    static QColor sheetSurface();

    const DefaultEntry& entry() const { return m_entry; }
    Body body() const { return m_body; }
    // What the sheet shows, for tests: the header's tags, the facts' labels, the titles of the
    // sections shown, the variant lines ("Easier", "Harder" and the lines, in order).
    const QStringList& tagLabels() const { return m_tagLabels; }
    const QStringList& factLabels() const { return m_factLabels; }
    // The facts' icons, in the order of their labels.
    const std::vector<char32_t>& factIcons() const { return m_factIcons; }
    const QStringList& sectionTitles() const { return m_sectionTitles; }
    const QStringList& variantLines() const { return m_variantLines; }
    // The chips under "Set up".
    const QStringList& setupChips() const { return m_setupChips; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* saveButton() const { return m_save; }
    // The height the sheet wants at `width`, before the caller's limit.
    int contentHeightFor(int width) const;
    // The most the sheet may take: 92 % of the window's height as a bottom sheet, 760 as a
    // dialog.
    void setMaxHeight(int height);

    QSize sizeHint() const override;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader();
    void showBody(Body body, const void* sheet);
    void clearBody();
    void refit();
    void fitSkeletonBars();

    DefaultEntry m_entry;
    routing::AppRouter* m_router;
    Body m_body = Body::loading;
    bool m_bodyBuilt = false;
    bool m_watching = false;
    int m_maxHeight = maxDialogHeight;
    QScrollArea* m_scroll;
    EdgeFadeScrollHint* m_fade;
    QWidget* m_content;
    QVBoxLayout* m_column;
    QWidget* m_picture;
    QWidget* m_bodyHost;
    QVBoxLayout* m_bodyColumn;
    QWidget* m_actions;
    QWidget* m_actionsShadow;
    QPushButton* m_open;
    QPushButton* m_save;
    QStringList m_tagLabels;
    QStringList m_factLabels;
    std::vector<char32_t> m_factIcons;
    QStringList m_sectionTitles;
    QStringList m_variantLines;
    QStringList m_setupChips;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
