#pragma once

#include "core/date_time.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace velmora {

// A small label of a card's corner: an optional icon glyph and a text on a rounded fill. The
// badges of the browsers are made with the functions below. UI thread.
class BrowserBadgeLabel : public QWidget {
public:
    struct Look {
        char32_t icon = 0;
        QString text;
        QColor background;
        QColor foreground = Qt::white;
        double radius = 4;
        int textSize = 10;
        bool bold = false;
        int iconSize = 12;
    };
    BrowserBadgeLabel(Look look, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    void setLook(Look look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// "½" on the accent, tooltip "Half-Field Mode".
QWidget* makeHalfFieldBadge(QWidget* parent);
// A bookmark and the number of visibility presets.
QWidget* makePresetCountChip(int count, QWidget* parent);
// A QR code and "Imported" on purple.
QWidget* makeImportedBadge(QWidget* parent);
// The relative date of `at` in small light grey text.
QWidget* makeModifiedDateChip(const DateTime& at, QWidget* parent);

} // namespace velmora
