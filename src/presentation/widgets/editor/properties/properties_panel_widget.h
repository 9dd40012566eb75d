#pragma once

#include "presentation/widgets/editor/properties/property_updates.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace velmora {

// The document-wide object size: a header ("Global Size", the percentage) above a slider from
// 10 % to 100 % in steps of 10; a wheel step over it changes the size by one step. Writes
// `globalObjectScaleProvider`; no history.
class GlobalScaleControl : public HolderWidget {
public:
    explicit GlobalScaleControl(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~GlobalScaleControl() override;
    // "30%" for a scale of 0.3.
    QString percentText() const;
    bool isHeaderShown() const;
    // The percentage shown over the slider's handle while it is held; empty otherwise.
    QString shownValueLabel() const;

protected:
    void rebuild() override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeValueLabel();

    class Parts;
    std::unique_ptr<Parts> m_parts;
};

// The tabbed side panel of the editor: Object Properties, Layers, History (not read-only) and
// Video (a window at least 600 px wide, and editing or a video reference). The selected tab is
// remembered in the editor session (`EditorSessionController::propertiesTabIndex`), by position.
// The Video tab holds a placeholder until the video panels come.
//
//     auto* panel = new PropertiesPanelWidget(container, /*isReadOnly=*/false,
//         /*isTemplate=*/false, body);
//
// The read-only flag is the creator's: a player's view, a preview or the presentation mode.
// UI thread.
class PropertiesPanelWidget : public HolderWidget {
public:
    PropertiesPanelWidget(state::ProviderContainer& container, bool isReadOnly, bool isTemplate,
        QWidget* parent = nullptr);
    ~PropertiesPanelWidget() override;

    const QStringList& tabIds() const { return m_tabIds; }
    // What the text fields were last filled from.
    const SyncFingerprint& fingerprint() const { return m_fingerprint; }
    QTabWidget* tabs() const { return m_tabs; }
    // The selection's actions under the size control: "Straighten trajectory" for one object
    // with an incoming path in the current frame, "Reset position" where resetting to the
    // previous keyframe changes something. Null before the properties tab is built.
    QWidget* selectionActions() const { return m_actions; }
    QPushButton* straightenButton() const { return m_straighten; }
    QPushButton* resetButton() const { return m_reset; }

    // The names a lesson points at.
    static constexpr const char* layersTabKey = "layers_tab";
    static constexpr const char* videoTabKey = "video_tab";
    static constexpr const char* globalSizeKey = "global_size";

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTabs(const QStringList& ids);
    void fillPropertiesTab();
    QWidget* noSelectionState();
    void buildSelectionActions();
    void refreshSelectionActions(const std::vector<QString>& ids, bool hasIncomingPath);
    void tabChanged(int index);

    bool m_isReadOnly;
    bool m_isTemplate;
    QTabWidget* m_tabs;
    QStringList m_tabIds;
    QWidget* m_propertiesPage = nullptr;
    QVBoxLayout* m_propertiesColumn = nullptr;
    QWidget* m_watchedWindow = nullptr;
    QWidget* m_filledPage = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_straighten = nullptr;
    QPushButton* m_reset = nullptr;
    // What the two actions act on: a copy of the selection when the card was last refreshed.
    std::vector<QString> m_actionIds;
    // The one part under the size control: an object's card, the group section, the
    // no-selection state or nothing; rebuilt only when its key changes.
    QWidget* m_content = nullptr;
    QString m_contentKey;
    SyncFingerprint m_fingerprint;
    bool m_building = false;
};

} // namespace velmora
