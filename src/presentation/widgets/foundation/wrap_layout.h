#pragma once

#include <QLayout>

#include <vector>

namespace velmora {

// Lays its items out in lines, wrapping to the next line where the width runs out: `spacing`
// between items, `lineSpacing` between lines. An item wider than a line gets the line's width.
// Hidden items take no room.
class WrapLayout final : public QLayout {
public:
    WrapLayout(QWidget* parent, int spacing, int lineSpacing)
        : QLayout(parent)
        , m_spacing(spacing)
        , m_lineSpacing(lineSpacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~WrapLayout() override
    {
        for (QLayoutItem* item : m_items)
            delete item;
    }
    void addItem(QLayoutItem* item) override
    {
        m_items.push_back(item);
        invalidate();
    }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem* item = m_items[std::size_t(index)];
        m_items.erase(m_items.begin() + index);
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Asked again at the same width by every layout above it: kept until the items change.
        if (width != m_hfwWidth) {
            m_hfwHeight = place(QRect(0, 0, width, 0), false);
            m_hfwWidth = width;
        }
        return m_hfwHeight;
    }
    void invalidate() override
    {
        m_hfwWidth = -1;
        QLayout::invalidate();
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override
    {
        // One line of everything: what the strip asks for where it has the room.
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            width += hint.width() + (width > 0 ? m_spacing : 0);
            height = std::max(height, hint.height());
        }
        return { width, height };
    }
    QSize minimumSize() const override
    {
        QSize least;
        for (QLayoutItem* item : m_items) {
            if (!item->isEmpty())
                least = least.expandedTo(item->minimumSize());
        }
        return least;
    }

    // Shares each line's free width out evenly: the same gap before, between and after its
    // items (instead of `spacing` between them and the rest at the end).
    void setSpreadEvenly(bool spread)
    {
        m_spread = spread;
        invalidate();
    }
    // Puts each line's free width between its items, none before the first or after the last:
    // two items on a line stand at its two ends.
    void setSpaceBetween(bool between)
    {
        m_between = between;
        invalidate();
    }
    // Sets each line against the end (right) edge instead of the start.
    void setAlignEnd(bool end)
    {
        m_end = end;
        invalidate();
    }
    // Centres each item on its line's height instead of its top.
    void setCentredOnLines(bool centred)
    {
        m_centred = centred;
        invalidate();
    }

private:
    int place(const QRect& rect, bool apply) const
    {
        std::vector<QLayoutItem*> shown;
        for (QLayoutItem* item : m_items) {
            if (!item->isEmpty())
                shown.push_back(item);
        }
        int y = rect.y();
        std::size_t first = 0;
        while (first < shown.size()) {
            // The items that fit on this line, at least one.
            std::size_t end = first;
            int used = 0;
            int line = 0;
            while (end < shown.size()) {
                const int width = std::min(shown[end]->sizeHint().width(), rect.width());
                if (end > first && used + m_spacing + width > rect.width())
                    break;
                used += (end > first ? m_spacing : 0) + width;
                line = std::max(line, shown[end]->sizeHint().height());
                ++end;
            }
            if (apply) {
                const int count = int(end - first);
                int widths = used - m_spacing * (count - 1);
                const int free = std::max(0, rect.width() - widths);
                const bool between = m_between && count > 1;
                const int gap = m_spread ? free / (count + 1) : between ? free / (count - 1) : 0;
                int x = rect.x() + (between ? 0 : gap);
                if (m_end && !m_spread && !between)
                    x = rect.x() + std::max(0, rect.width() - used);
                for (std::size_t i = first; i < end; ++i) {
                    const QSize hint = shown[i]->sizeHint();
                    const int width = std::min(hint.width(), rect.width());
                    const int top = m_centred ? y + (line - hint.height()) / 2 : y;
                    shown[i]->setGeometry(QRect(QPoint(x, top), QSize(width, hint.height())));
                    x += width + (m_spread || between ? gap : m_spacing);
                }
            }
            y += line;
            first = end;
            if (first < shown.size())
                y += m_lineSpacing;
        }
        return y - rect.y();
    }

    std::vector<QLayoutItem*> m_items;
    int m_spacing;
    int m_lineSpacing;
    bool m_spread = false;
    bool m_between = false;
    bool m_end = false;
    bool m_centred = false;
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
};

} // namespace velmora
