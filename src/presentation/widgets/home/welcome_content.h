#pragma once

#include "core/animation/animation_controller.h"
#include "core/date_time.h"
#include "data/models/community/default_content_models.h"
#include "data/models/strategy_metadata.h"
#include "presentation/widgets/holder_widget.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace velmora {

class PanelShadow;

class StrategyThumbnailWidget;

// The card of one play of the library, 160 wide, keyed by the play's name: its picture with the
// age ("5m ago", "Mar 5") and the half-field badge, the name and the object count; hovered it
// grows to 102 % over 150 ms and is outlined in the sport's colour. A tap runs `onTap`. UI thread.
class StrategyPreviewCard : public QWidget {
public:
    static constexpr int kWidth = 160;

    StrategyPreviewCard(state::ProviderContainer& container, StrategyMetadata strategy,
        std::function<void()> onTap, DateTime now, QWidget* parent = nullptr);
    ~StrategyPreviewCard() override;

    const StrategyMetadata& strategy() const { return m_strategy; }
    QString ageText() const;
    // The play's metadata entry "halfFieldMode" is true.
    bool isHalfField() const;
    bool isHovered() const { return m_hovered; }
    double scale() const;
    // The shadow the card casts now; none while it lies flat.
    const PanelShadow* shadow() const { return m_shadow; }
    QColor sportColor() const;
    // The picture's area (the upper 60 %).
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    void followHover();

    StrategyMetadata m_strategy;
    std::function<void()> m_onTap;
    DateTime m_now;
    bool m_hovered = false;
    bool m_pressed = false;
    StrategyThumbnailWidget* m_thumbnail = nullptr;
    QLabel* m_age = nullptr;
    QLabel* m_half = nullptr;
    AnimationController m_hover { AnimationController::Milliseconds { 150 } };
    Subscription m_hoverTick;
    Subscription m_themeTick;
    // The shadow the raised (hovered) card casts on the row under it.
    PanelShadow* m_shadow = nullptr;
};

// "Or start from an example": the built-in plays of a sport as a row of example cards (the first
// kind group only; placeholders left out), with "See the library" when `onSeeLibrary` is given.
// Empty while the list loads or when it fails. UI thread.
class DefaultContentSection : public HolderWidget {
public:
    DefaultContentSection(state::ProviderContainer& container, QString activityId,
        std::function<void(const DefaultEntry&)> onOpenEntry,
        std::function<void()> onSeeLibrary = {}, QWidget* parent = nullptr);

    // The kind of the group shown, none while empty.
    std::optional<DefaultEntryKind> shownKind() const { return m_kind; }
    // The entries shown as cards, in order.
    const std::vector<DefaultEntry>& shownEntries() const { return m_entries; }

protected:
    void rebuild() override;

private:
    QString m_activityId;
    std::function<void(const DefaultEntry&)> m_onOpenEntry;
    std::function<void()> m_onSeeLibrary;
    std::optional<DefaultEntryKind> m_kind;
    std::vector<DefaultEntry> m_entries;
    QWidget* m_content = nullptr;
};

// The group of a built-in list a section shows: the first of play, drill, rule that occurs,
// placeholders left out, in list order.
std::pair<std::optional<DefaultEntryKind>, std::vector<DefaultEntry>> firstDefaultGroup(
    const std::vector<DefaultEntry>& entries);

// The gradient greeting banner: a title, an optional subtitle and the play motif behind them,
// fading in and sliding up once over the first 70 % of 600 ms. UI thread.
class WelcomeHeroSection : public QWidget {
public:
    WelcomeHeroSection(QString title, std::optional<QString> subtitle,
        std::optional<int> minHeight = std::nullopt, QWidget* parent = nullptr);
    ~WelcomeHeroSection() override;

    // 140 below 600 wide, 160 below 900, else 180.
    static int minHeightFor(int screenWidth);
    double entrance() const { return m_controller.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<int> m_minHeight;
    // The entrance eased: 0 hidden and 20 % low, 1 in place.
    double entranceShown() const;
    void followEntrance();

    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    AnimationController m_controller { AnimationController::Milliseconds { 600 } };
    Subscription m_tick;
    bool m_started = false;
};

} // namespace velmora
