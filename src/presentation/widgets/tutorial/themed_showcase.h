#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace velmora {

struct AppTheme;
class TourScope;

// The outline a tour stop draws round its control.
struct TourHighlightShape {
    enum class Kind { roundedRectangle, stadium, circle, rectangle };
    Kind kind = Kind::roundedRectangle;
    double radius = 12.0; // corners of a rounded rectangle
    // Whether the veil's outline colour draws round this shape (a plain rectangle keeps none).
    bool takesOutline() const { return kind != Kind::rectangle; }
    QPainterPath pathFor(const QRectF& box) const;
    friend bool operator==(const TourHighlightShape&, const TourHighlightShape&) = default;
};

// One more control lit with a stop (a linked target): its padded box in the overlay's
// coordinates, its shape and outline.
struct TourLinkedHighlight {
    QRectF box;
    TourHighlightShape shape;
    std::optional<QColor> outline;
};

// How one stop looks and answers, resolved against the theme and the enclosing scope when the
// stop is shown.
struct ResolvedStop {
    QString title;
    QString description;
    TourHighlightShape shape;
    std::optional<QColor> outline; // 2 pixels round the shape
    QColor veil; // the dimming, with its own opacity
    QMargins padding;
    bool blockTarget = true;
    bool disposeOnTap = false; // a tap on the bubble also ends the sequence
    bool showPrevious = false;
    bool showNext = false;
    bool previousStepsBack = false; // Previous runs the scope's step back
    QString nextLabel;
};

// Marks one control (or a painted part of it) as a stop of a guided tour: gives the tour the
// stop's title and text, the highlight and which bubble buttons it shows, and registers the
// control with the enclosing `TourScope` so the tour can measure it and scroll to it. A child
// object of the control; it dies with it. UI thread.
class ThemedShowcase : public QObject {
public:
    struct Settings {
        QString showcaseKey;
        QString title;
        QString description;
        std::optional<TourHighlightShape> shape;
        std::function<void()> onTargetClick;
        bool disposeOnTap = false;
        bool showNext = true;
        bool showPrevious = false;
        std::optional<bool> blockTarget; // default: true when there is no onTargetClick
        QMargins targetPadding;
        // A part of the control in its own coordinates; none highlights the whole control.
        std::function<std::optional<QRect>()> area;
        // A second target of its key: lit together with the key's stop, with its own shape and
        // padding, never the stop that gives the bubble.
        bool linked = false;
    };

    ThemedShowcase(QWidget* target, Settings settings);

    // The stops marked on `root`'s descendants (its direct children only when asked).
    static QList<ThemedShowcase*> stopsBelow(const QObject* root, bool directChildrenOnly = false);

    const Settings& settings() const { return m_settings; }
    const QString& key() const { return m_settings.showcaseKey; }
    QWidget* target() const { return m_target; }
    // The highlighted rectangle in the target's own coordinates; none while it has no size.
    std::optional<QRect> targetRect() const;
    bool blocksTarget() const { return m_settings.blockTarget.value_or(!m_settings.onTargetClick); }

    // The look and buttons of this stop under `theme` within `scope` (none: neither first nor
    // last, no step back).
    ResolvedStop resolve(const AppTheme& theme, const TourScope* scope) const;

    // The highlight shape in force for a veil outline colour.
    static std::pair<TourHighlightShape, std::optional<QColor>> resolveShape(
        std::optional<TourHighlightShape> shape, std::optional<QColor> outline);
    enum class ActionKind { previous, next };
    // One bubble button: fully rounded; outlined for Previous, filled for Next and Finish.
    static QPushButton* action(const AppTheme& theme, const QString& label, ActionKind kind,
        bool filled = false, std::function<void()> onTap = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerWithScope();

    QPointer<QWidget> m_target;
    Settings m_settings;
};

} // namespace velmora
