#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <array>

namespace velmora {

// A word-wrapped label that keeps the heights it worked out for the last few widths. A stock
// wrapped label lays its text out again for every height question, and a page's layout asks
// each label many times per pass: with a few dozen such labels that was most of opening the
// settings page. The heights are forgotten when text, font or margins change. UI thread.
class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

private:
    struct Known {
        int width = -1;
        int height = 0;
    };
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable std::array<Known, 4> m_known {};
    mutable std::size_t m_next = 0;
};

} // namespace velmora
