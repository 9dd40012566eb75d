#include "presentation/widgets/settings/wrapped_label.h"

namespace velmora {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    if (text() != m_text || font() != m_font || margins != m_margins) {
        m_text = text();
        m_font = font();
        m_margins = margins;
        m_known.fill({});
    }
    for (const Known& known : m_known) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_known[m_next] = { width, height };
    m_next = (m_next + 1) % m_known.size();
    return height;
}

} // namespace velmora
