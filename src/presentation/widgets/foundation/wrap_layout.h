#pragma once

#include <QLayout>

#include <vector>

namespace velmora {

// Lays its items out in lines, wrapping to the next line where the width runs out: `spacing`
// between items, `lineSpacing` between lines. An item wider than a line gets the line's width.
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
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.push_back(item); }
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
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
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
            const QSize hint = item->sizeHint();
            width += hint.width() + (width > 0 ? m_spacing : 0);
            height = std::max(height, hint.height());
        }
        return { width, height };
    }
    QSize minimumSize() const override
    {
        QSize least;
        for (QLayoutItem* item : m_items)
            least = least.expandedTo(item->minimumSize());
        return least;
    }

private:
    int place(const QRect& rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int line = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            const int width = std::min(hint.width(), rect.width());
            if (x > rect.x() && x + width > rect.right() + 1) {
                x = rect.x();
                y += line + m_lineSpacing;
                line = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
            x += width + m_spacing;
            line = std::max(line, hint.height());
        }
        return y + line - rect.y();
    }

    std::vector<QLayoutItem*> m_items;
    int m_spacing;
    int m_lineSpacing;
};

} // namespace velmora
