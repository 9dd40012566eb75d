#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <array>

namespace velmora {

// A word-wrapped label (unless told `setWordWrap(false)`) that keeps the heights it worked out
// for the last few widths. A stock wrapped label lays its text out again for every height
// question, and a page's layout asks each label many times per pass: with a few dozen such labels
// that was most of opening the settings page. The heights are forgotten when text, font or
// margins change.
// It may draw its plain text in a colour of its own (`setTextColour`), which the application's
// style sheet would otherwise override; a style sheet per label for that was matched again with
// every label of a page. Disabled, rich or selectable text paints as a stock label does. UI thread.
class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    struct Known {
        int width = -1;
        int height = 0;
    };
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable std::array<Known, 4> m_known {};
    mutable qreal m_lineWidth = -1; // the text on one line; -1 until measured
    mutable int m_lineHeight = 0;
    mutable bool m_latinLine = false; // plain Latin text without breaks
    mutable std::size_t m_next = 0;
};

} // namespace velmora
