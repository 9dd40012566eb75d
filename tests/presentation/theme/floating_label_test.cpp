#include "presentation/theme/floating_label.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Whether a band of rows of the field's picture holds ink of `colour` (text drawn in it).
bool inkIn(const QImage& image, int top, int bottom, const QColor& colour)
{
    for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom); ++y) {
        for (int x = 12; x < image.width() / 2; ++x) {
            const QColor seen(image.pixel(x, y));
            if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                    + std::abs(seen.blue() - colour.blue())
                < 40)
                return true;
        }
    }
    return false;
}

// The label rests in the middle of an empty field with its hint unseen, and floats onto the top
// border once the field holds text or focus: in the muted colour, or in the accent while focused,
// with the hint shown under it while the field is still empty. The field is named by its label.
TEST(FloatingLabel, RestsInAnEmptyFieldAndFloatsOntoTheBorderWithTextOrFocus)
{
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(currentTheme().styleSheet());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setMinimumHeight(44);
    field->setPlaceholderText(QStringLiteral("Enter a name"));
    auto* other = new QLineEdit(&window);
    column->addWidget(field);
    column->addWidget(other);
    FloatingLabel* label = FloatingLabel::attach(field, QStringLiteral("Name"));
    window.resize(320, 140);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Name"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter a name")) << "kept as it was";

    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    struct Case {
        const char* name;
        QString text;
        bool focused;
        bool floated;
        QColor ink;
    };
    for (const Case& c : { Case { "empty", QString(), false, false, muted },
             Case { "filled", QStringLiteral("Scrum"), false, true, muted },
             Case { "focused", QString(), true, true, theme.accentText() } }) {
        SCOPED_TRACE(c.name);
        field->setText(c.text);
        (c.focused ? field : other)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(field->hasFocus(), c.focused);
        EXPECT_EQ(label->floated(), c.floated);
        const QImage drawn = field->grab().toImage();
        const int border = FloatingLabel::kRoomAbove;
        const int middle = border + (drawn.height() - border) / 2;
        // Floated: ink on the border's line; resting: ink in the middle.
        EXPECT_EQ(inkIn(drawn, border - 3, border + 3, c.ink), c.floated);
        if (!c.floated) {
            EXPECT_TRUE(inkIn(drawn, middle - 3, middle + 3, c.ink));
        }
        // The hint is drawn only under a floated label.
        EXPECT_EQ(field->palette().color(QPalette::PlaceholderText).alpha() > 0, c.floated);
    }
    qApp->setStyleSheet(previous);
}

} // namespace
} // namespace velmora
