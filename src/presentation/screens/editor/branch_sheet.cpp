#include "presentation/screens/editor/branch_sheet.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"

#include "core/animation/curves.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// Opaque, with a rounded top edge and a shadow line, so the canvas and the timeline under it do
// not show through. A press that no control inside takes reaches it: pulled down far enough, it
// asks to close.
class SheetPanel final : public QWidget {
public:
    SheetPanel(std::function<void()> onPulledDown, QWidget* parent)
        : QWidget(parent)
        , m_onPulledDown(std::move(onPulledDown))
    {
        setObjectName(QStringLiteral("branch_sheet"));
        auto* layout = new QVBoxLayout(this);
        // The branch view's own rounded top is the sheet's edge, just under its outline.
        layout->setContentsMargins(0, 1, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        // Elevation 8: a soft shade above the top edge.
        for (int step = 1; step <= 6; ++step)
            painter.fillRect(QRectF(0, 0, width(), step), QColor(0, 0, 0, 6));
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, 16), 16, 16);
        painter.setPen(QPen(EditorChrome::editorStructureLineColor(theme), 1));
        painter.setBrush(theme.scheme.surface);
        painter.drawPath(sheet);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        m_pressY = event->globalPosition().y();
        m_offset = 0.0;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_pressY)
            m_offset = event->globalPosition().y() - *m_pressY;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_pressY || event->button() != Qt::LeftButton)
            return;
        m_offset = event->globalPosition().y() - *m_pressY;
        const bool pulled = m_offset > BranchSheet::pullToClose;
        m_pressY.reset();
        m_offset = 0.0;
        if (pulled && m_onPulledDown)
            m_onPulledDown();
    }

private:
    std::function<void()> m_onPulledDown;
    std::optional<double> m_pressY;
    double m_offset = 0.0;
};

// Black over the body at half the motion's value; a tap on it asks to close.
class Scrim final : public QWidget {
public:
    Scrim(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("branch_scrim"));
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setOpacity(double opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * m_opacity))));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    double m_opacity = 0.0;
};

} // namespace

BranchSheet::BranchSheet(QWidget* body, std::function<void()> onClose,
    std::function<void()> onClosed, std::function<void()> onMoved)
    : m_sheet(new SheetPanel(onClose, body))
    , m_scrim(new Scrim(onClose, body))
{
    m_sheet->hide();
    m_scrim->hide();
    m_moved = m_motion.addListener([onMoved = std::move(onMoved)] {
        if (onMoved)
            onMoved();
    });
    m_status = m_motion.addStatusListener([onClosed = std::move(onClosed)](AnimationStatus status) {
        if (status == AnimationStatus::dismissed && onClosed)
            onClosed();
    });
}

BranchSheet::~BranchSheet() = default;

void BranchSheet::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open)
        m_motion.forward();
    else
        m_motion.reverse();
}

void BranchSheet::place(QSize body, double targetHeight)
{
    const double value = m_motion.value();
    const double eased = Curves::easeInOut.transform(value);
    const double shown = targetHeight * eased;
    // The sheet keeps its whole height and slides: its rows are laid out once, not at every step.
    const int height = int(std::lround(targetHeight));
    const int top = body.height() - int(std::lround(shown));
    m_sheet->setGeometry(0, top, body.width(), height);
    const bool drawn = shown >= leastDrawnHeight;
    const bool sheetCameUp = drawn && m_sheet->isHidden();
    m_sheet->setVisible(drawn);
    static_cast<Scrim*>(m_scrim)->setOpacity(0.5 * eased);
    m_scrim->setGeometry(0, 0, body.width(), body.height());
    // Raised as they come up, not at every step: a raise repaints what lies under them.
    const bool scrimShown = value > 0.0 && !m_scrimLeftOut;
    if (scrimShown && m_scrim->isHidden()) {
        m_scrim->show();
        raise();
    } else if (!scrimShown) {
        m_scrim->hide();
        if (sheetCameUp)
            m_sheet->raise();
    }
}

void BranchSheet::setScrimLeftOut(bool leftOut)
{
    m_scrimLeftOut = leftOut;
}

void BranchSheet::raise()
{
    if (m_scrim->isHidden() && m_sheet->isHidden())
        return;
    if (!m_scrim->isHidden())
        m_scrim->raise();
    m_sheet->raise();
}

} // namespace velmora
