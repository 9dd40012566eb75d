#pragma once

#include "core/animation/animation_controller.h"
#include "core/date_time.h"
#include "data/models/strategy.h"
#include "presentation/widgets/holder_widget.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

// The picture of one play, filling the area its parent gives it. A play of a known version (its
// modification time in whole milliseconds) is shown from its kept 600 x 400 file when that suits
// the area, decoded at the area's width in device pixels; without a file it is painted and the
// file is written once in the background, after which the kept picture shows. An unversioned
// play, or an area the kept picture does not suit, is always painted. Every failure ends in a
// picture: a play that cannot be loaded shows the sport's icon on the dark ground. UI thread.
class StrategyThumbnailWidget : public HolderWidget {
public:
    struct Config {
        QString strategyId;
        QString activityId;
        std::optional<DateTime> modifiedAt {};
        // The play when the caller holds it; otherwise it is loaded by id when it must be painted.
        std::optional<Strategy> strategy {};
    };
    // What the widget shows now (tests and shots).
    enum class Shows { placeholder, cached, live };

    StrategyThumbnailWidget(state::ProviderContainer& container, Config config, QWidget* parent);
    ~StrategyThumbnailWidget() override;

    // The version of a thumbnail: whole milliseconds since the epoch, 0 without a time.
    static int64_t versionOf(const std::optional<DateTime>& modifiedAt);
    // The ground of thumbnails and placeholders.
    static QColor groundColor();
    // Paints the sport's icon (the generic sports icon for an unknown sport) centred in `area`:
    // 40 px, white at 15 % unless told otherwise.
    static void paintActivityIcon(QPainter& painter, const QRectF& area, const QString& activityId,
        double size = 40, double opacity = 0.15, QColor color = Qt::white);

    const Config& config() const { return m_config; }
    // Rounds the picture's top and bottom corners; what lies outside them shows the parent.
    void setCornerRadii(double top, double bottom);
    Shows shows() const { return m_shows; }
    // The width the kept picture is decoded at for the present area, or none (painted live).
    std::optional<int> decodeWidth() const { return m_decodeWidth; }
    // The decoded kept picture (null when none is shown).
    const QImage& cachedImage() const { return m_cached; }
    // Whether this widget started writing the play's file.
    bool startedGeneration() const { return m_generationStarted; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showLive(bool generate);
    void startGeneration(const Strategy& play);
    void setShown(Shows shows, const std::optional<Strategy>& play);
    QImage liveImage();

    Config m_config;
    int64_t m_version = 0;
    double m_topRadius = 0;
    double m_bottomRadius = 0;
    Shows m_shows = Shows::placeholder;
    std::optional<int> m_decodeWidth;
    // The kept picture shown and where it came from; it stays while a new one is looked up.
    QImage m_cached;
    QString m_cachedPath;
    int m_cachedWidth = 0;
    // A file that could not be read: painted live until a new file is written.
    QString m_unreadablePath;
    std::optional<Strategy> m_play;
    QImage m_live;
    QString m_liveKey;
    bool m_generationStarted = false;
    AnimationController m_fade { AnimationController::Milliseconds { 200 } };
    Subscription m_fadeListener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The picture of a built-in entry (starter play, template, tutorial) in the language of the
// widget's locale: nothing while it loads, the generic sports icon when it cannot be loaded,
// else a StrategyThumbnailWidget of the entry's play. UI thread.
class DefaultEntryThumbnail : public HolderWidget {
public:
    DefaultEntryThumbnail(
        state::ProviderContainer& container, QString entryId, QString activityId, QWidget* parent);

    // The language code of `locale` with retired codes in their current form ("iw" is "he").
    static QString languageCodeOf(const QLocale& locale);
    // The picture of the loaded entry, or none.
    StrategyThumbnailWidget* thumbnail() const { return m_thumbnail; }
    bool failed() const { return m_failed; }

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_entryId;
    QString m_activityId;
    StrategyThumbnailWidget* m_thumbnail = nullptr;
    bool m_failed = false;
    bool m_started = false;
};

} // namespace velmora
