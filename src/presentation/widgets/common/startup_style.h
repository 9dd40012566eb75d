#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velmora {

// The dark ground shared by the start-up veil, the storage-opening background and the
// start-up fallback screens.
inline constexpr QRgb kStartupGround = 0xFF0D0B1F;

// A plain area of the ground colour.
class StartupGround : public QWidget {
public:
    explicit StartupGround(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A mark of the fallback screens: the icon font's build tool in a circle or its outlined lock,
// or the drawn privacy shield.
class StartupIcon : public QWidget {
public:
    enum class Kind { buildTool, lock, privacy };
    StartupIcon(Kind kind, QColor color, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QColor m_color;
    int m_size;
};

// The common layout of the fallback screens: the ground, and a centred column at most 480 px
// wide with 32 px around it. Items go into `column()`.
class StartupColumnScreen : public StartupGround {
public:
    explicit StartupColumnScreen(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    // White, 22 pt, semi-bold, centred.
    QLabel* addHeadline(const QString& text);
    // White at 70 %, 14 pt, line height 1.5, centred.
    QLabel* addBody(const QString& text);

private:
    QVBoxLayout* m_column;
};

} // namespace velmora
