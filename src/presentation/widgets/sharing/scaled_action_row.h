#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace velmora {

// A dialog footer's buttons on one line: laid out at their natural size when the row is wide
// enough (stretches spread them as asked), and shrunk together, never grown, when it is not, so
// they keep their order instead of wrapping or overflowing. UI thread.
class ScaledActionRow : public QWidget {
public:
    explicit ScaledActionRow(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void addStretch(int stretch = 1);
    // 1 with room to spare, else the width offered over the natural width.
    double scale() const { return m_scale; }
    // The row's width at scale 1.
    int naturalWidth() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QWidget* widget;
        QSize natural;
        QFont font;
        QSize iconSize;
    };
    void applyScale(double scale);

    QHBoxLayout* m_row;
    std::vector<Item> m_items;
    double m_scale = 1.0;
};

} // namespace velmora
