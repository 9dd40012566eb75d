#pragma once

#include "domain/editor/transform_manager.h"

#include "presentation/painting/viewer_frame.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace velmora {

struct ComposedFrame;

// Where the framing window of frame mode lies in a view, and the chrome around it. Logical
// pixels throughout.
struct FrameWindow {
    // The largest window of `aspectRatio` (width / height) centred in the view less its insets
    // and fixed margins (24 left, top and right, 72 below); the whole view when that leaves less
    // than 96 x 96.
    static QRectF layout(QSizeF viewSize, const QMarginsF& insets, double aspectRatio);
    static QRectF centred(const QRectF& rect, double aspectRatio);
    // The insets between the window and the view's edges.
    static QMarginsF chromeFor(const QRectF& window, QSizeF viewSize);
};

// The aspect of the shared-link viewer (width / height).
struct LinkViewerLayout {
    static constexpr double referenceAspect = 0.6224489795918368;
};

// The settings of one framing. Immutable value.
struct FrameComposition {
    using WindowPainter = std::function<void(QPainter&, const QRectF& window)>;

    double aspectRatio = 1.0;
    // Extra content inside the window, drawn after the scrim and before the outline.
    WindowPainter windowPainter;
    bool writesViewerFrame = false;
    QString hint;
    QString frameLabel;
    std::function<void(const ComposedFrame&)> onComposed;
    std::function<void()> onCancel;
};

// The framing of every share: the link viewer's aspect, and confirming writes the viewer frame.
FrameComposition shareComposition(
    std::function<void(const ComposedFrame&)> onComposed, std::function<void()> onCancel = {});

// The scrim of frame mode: everything outside the window darkened, the window's white outline
// and its label at the top-right corner. Stateless; UI thread.
class WindowScrimPainter {
public:
    WindowScrimPainter(QRectF window, QString label, bool isFullView,
        FrameComposition::WindowPainter windowPainter = {});

    // The scrim for a view: the window laid out for the composition's aspect.
    static WindowScrimPainter forView(QSizeF viewSize, const QMarginsF& safeAreaInsets,
        const QString& frameLabel, double aspectRatio,
        FrameComposition::WindowPainter windowPainter = {});

    const QRectF& window() const { return m_window; }
    bool isFullView() const { return m_isFullView; }
    void paint(QPainter& canvas, QSizeF size) const;
    // A window painter counts as changed whenever either side has one (functions do not
    // compare).
    bool shouldRepaint(const WindowScrimPainter& old) const;

private:
    QRectF m_window;
    QString m_label;
    bool m_isFullView;
    FrameComposition::WindowPainter m_windowPainter;
};

// Outside frame mode: the play's authored viewer frame drawn on the canvas under the editor's
// view transform, with corner brackets and, when the play does not fit in it, a warning tab.
class ViewerFrameOutlinePainter {
public:
    struct Colors {
        QColor primary;
        QColor error;
        QColor onError;
    };

    ViewerFrameOutlinePainter(ViewerFrame frame, TransformState transformState, QSizeF baseSize,
        QColor color, std::optional<QString> warning, QColor onColor);
    // The outline as the editor shows it: the error colour and its warning when the play clips,
    // else the primary colour.
    static ViewerFrameOutlinePainter forFrame(const ViewerFrame& frame, QSizeF baseSize, bool clips,
        const TransformState& transformState, const Colors& colors);

    const QColor& color() const { return m_color; }
    const std::optional<QString>& warning() const { return m_warning; }
    void paint(QPainter& canvas, QSizeF size) const;
    bool shouldRepaint(const ViewerFrameOutlinePainter& old) const;

    // The warning as the tab shows it: one line of at most 280 px in `font`, cut with "…".
    static QString tabText(const QString& text, const QFont& font);

private:
    void paintTab(QPainter& canvas) const;

    ViewerFrame m_frame;
    TransformState m_transformState;
    QSizeF m_baseSize;
    QColor m_color;
    std::optional<QString> m_warning;
    QColor m_onColor;
};

} // namespace velmora
