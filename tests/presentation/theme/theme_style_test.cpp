/*
 * Sets a theme on the one shared ThemeHost, builds widgets under it, paints them into images and
 * compares single pixels with the colours of the theme's scheme. The theme goes in before the
 * widgets are built, and the tests that set one keep the theme that stood and set it again at the
 * end, since the host outlives each test. Pixels are compared through distance() with a tolerance:
 * small on flat fills, wider where a thin line or a glyph mixes with its ground. Sizes and
 * positions come from the widgets or the style where they can, so the sample points move with
 * them. Fonts are checked by the family that Qt resolves, without painting.
 */
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_style.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// How far two colours are apart, channel by channel.
int distance(QColor a, QColor b)
{
    // The largest channel difference counts, not the sum, so a tolerance of 8 means that red,
    // green and blue each lie within 8. From (18, 18, 18) to (184, 180, 20) it is 166. Alpha is
    // not compared.
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
        std::abs(a.blue() - b.blue()) });
}

// A check box or radio button, sized to its content and set, and where its indicator stands.
template<typename Button>
QRect shownIndicator(Button& button, bool checked, QStyle::SubElement element)
{
    // The button stands in no layout, so it is sized by hand, and that has to come before
    // initFrom(), which copies the widget's rectangle into the option. The answer is in the
    // button's own coordinates and can be used directly on an image of the button.
    button.setChecked(checked);
    button.resize(button.sizeHint());
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->subElementRect(element, &option, &button);
}

// Every check box of the application is the theme's: an outlined box when unchecked, a filled
// one with its mark when checked, in the light and in the dark theme.
TEST(ThemeStyle, CheckBoxesAreDrawnFromTheThemeInBothStatesAndThemes)
{
    // Kept as a value, because the host holds one theme for the whole process and the tests after
    // this one read it too.
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        const AppTheme theme = dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme();
        // Through the other theme: setting the theme that stands changes nothing.
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getLightTheme() : AppTheme::getDarkTheme(), false);
        ThemeHost::instance().setTheme(theme, false);
        const ColorScheme& scheme = theme.scheme;
        for (const bool checked : { false, true }) {
            SCOPED_TRACE(::testing::Message()
                << (dark ? "dark" : "light") << " " << (checked ? "checked" : "unchecked"));
            QCheckBox box(QStringLiteral("Strategies"));
            const QRect indicator = shownIndicator(box, checked, QStyle::SE_CheckBoxIndicator);
            // The sample points below are offsets into this 18 by 18 square, so a different size
            // would move them off the parts they are meant to hit.
            EXPECT_EQ(indicator.size(), QSize(18, 18));
            QImage image(box.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels. Filling it first gives whatever the box leaves
            // unpainted a known colour.
            image.fill(scheme.surface);
            box.render(&image);
            // Four pixels in from the corner lies past the outline and the rounding, yet clear of
            // the check mark, so it shows the plain fill.
            const QPoint corner = indicator.topLeft() + QPoint(4, 4);
            const QPoint edge(indicator.left() + 2, indicator.center().y());
            // A point on the stroke of the check mark. In an 18 pixel box, 18 * 0.42 = 7.56 and 18
            // * 0.70 = 12.6 are cut to 7 and 12, so the pixel is 7 right of and 12 below the
            // indicator's corner.
            const QPoint mark(indicator.left() + int(indicator.width() * 0.42),
                indicator.top() + int(indicator.height() * 0.70));
            if (checked) {
                EXPECT_LE(distance(image.pixelColor(corner), scheme.primary), 8);
                // The stroke is thin and its edges mix with the primary colour behind it, hence 60
                // here against 8 for the fill.
                EXPECT_LE(distance(image.pixelColor(mark), scheme.onPrimary), 60)
                    << "the check mark is drawn";
            } else {
                EXPECT_LE(distance(image.pixelColor(edge), scheme.onSurfaceVariant), 40)
                    << "the outline is drawn";
                // The centre has to be the ground itself, which tells an outlined box from one
                // filled with a pale colour.
                EXPECT_LE(distance(image.pixelColor(indicator.center()), scheme.surface), 8)
                    << "and nothing fills it";
            }
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

// A label is drawn in the colour its palette gives it, under the application's style sheet as
// without it: the error colour, a status green, the secondary text, white and white at 70 % on
// a dark page, and on-surface where nothing colours it. Read back from the drawn pixels.
TEST(ThemeStyle, LabelsAreDrawnInTheirPalettesColours)
{
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        const AppTheme theme = dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme();
        ThemeHost::instance().setTheme(theme, false);
        // The labels are to keep their colours under a style sheet. With an empty one the cases
        // below would pass without showing that, so the test stops here.
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        const ColorScheme& scheme = theme.scheme;
        // White at 70 % on the dark page 0x12 = 18 gives 255 * 0.7 + 18 * 0.3 = 178.5 + 5.4 =
        // 183.9 in each channel, which is the 184 expected below. A label that dropped the alpha
        // would draw 255 and fail.
        QColor seventy(Qt::white);
        seventy.setAlphaF(0.7);
        // How the colour reaches the label: not at all, through the label's own palette, or
        // through the helper that builds labels for the sharing widgets.
        enum class Through { none, label, sharingParts };
        // `colour` is what the label is given, `ground` what lies behind it and `drawn` what the
        // pixel must show. The last differs from the first where the colour is translucent or
        // where none is given.
        struct Case {
            const char* name;
            Through through;
            QColor colour;
            QColor ground;
            QColor drawn;
        };
        const QColor darkPage(0x12, 0x12, 0x12);
        const Case cases[] = {
            { "unset", Through::none, {}, scheme.surface, scheme.onSurface },
            { "error", Through::label, scheme.error, scheme.surface, scheme.error },
            { "green", Through::label, QColor(0x2E, 0x7D, 0x32), scheme.surface,
                QColor(0x2E, 0x7D, 0x32) },
            { "secondary", Through::label, scheme.onSurfaceVariant, scheme.surface,
                scheme.onSurfaceVariant },
            { "white 70 %", Through::label, seventy, darkPage, QColor(184, 184, 184) },
            { "sharing label", Through::sharingParts, Qt::white, darkPage, Qt::white },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (dark ? "dark " : "light ") << c.name);
            QWidget page;
            // With this the page paints the Window colour of its palette, the ground that a
            // translucent text colour has to blend with.
            page.setAutoFillBackground(true);
            QPalette ground = page.palette();
            ground.setColor(QPalette::Window, c.ground);
            page.setPalette(ground);
            // U+2588 is the full block, which fills its character cell. The centre of the label is
            // then solid ink, not a gap between letters or a softened edge.
            const QString block = QStringLiteral("\u2588\u2588");
            QLabel* label = c.through == Through::sharingParts
                ? SharingParts::label(block, c.colour, 40, 400, &page)
                : new QLabel(block, &page);
            // The change is made on a copy of the label's palette, so the roles other than
            // WindowText keep what they had. The "unset" case skips this and must come out in
            // on-surface.
            if (c.through == Through::label) {
                QPalette coloured = label->palette();
                coloured.setColor(QPalette::WindowText, c.colour);
                label->setPalette(coloured);
            }
            // The font is set on the sharing label as well, so all the cases draw blocks of 40
            // pixels. Wrapping goes off before adjustSize(), so that both blocks stay on one line
            // and the page can take the label's size.
            QFont font = label->font();
            font.setPixelSize(40);
            label->setFont(font);
            label->setWordWrap(false);
            label->adjustSize();
            page.resize(label->size());
            // Neither widget is shown, and polishing normally comes with the first show, so it is
            // asked for before the painting.
            page.ensurePolished();
            label->ensurePolished();
            QImage image(page.size(), QImage::Format_ARGB32);
            page.render(&image);
            // The label is a direct child of the page, so its geometry is already in the
            // coordinates of the image.
            const QColor centre = image.pixelColor(label->geometry().center());
            EXPECT_LE(distance(centre, c.drawn), 6)
                << centre.name().toStdString() << " instead of " << c.drawn.name().toStdString();
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

// A colour set only on a page reaches the labels under it that have none of their own, also
// through a widget between them and when the page is coloured after its labels exist; a label's
// own colour wins, and a label whose page loses its colour goes back to the theme's.
TEST(ThemeStyle, LabelsWithoutAColourTakeTheirPagesColour)
{
    const AppTheme before = currentTheme();
    const AppTheme theme = AppTheme::getLightTheme();
    ThemeHost::instance().setTheme(theme, false);
    const QColor pageInk(0xE0, 0x40, 0x10);
    const QColor ownInk(0x10, 0x60, 0xC0);
    const QString block = QStringLiteral("\u2588\u2588");
    // Paints the page as it stands now and answers the colour at the middle of the label. Without
    // the window background flag the white fill stays behind the labels. The point goes through
    // mapTo(), because the nested label's position is relative to the widget between: its own y of
    // 20 is 80 on the page when that widget starts at 60.
    const auto ink = [](QWidget& page, QLabel* label) {
        page.ensurePolished();
        QImage image(page.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        page.render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(label->mapTo(&page, label->rect().center()));
    };
    const auto sized = [](QLabel* label) {
        QFont font = label->font();
        font.setPixelSize(40);
        label->setFont(font);
        label->adjustSize();
    };
    // The two orders take different paths. A label made on a coloured page meets the colour when
    // it is created, while a label that already exists has to follow a later change of its page's
    // palette.
    for (const bool colouredFirst : { true, false }) {
        SCOPED_TRACE(colouredFirst ? "page coloured first" : "page coloured later");
        QWidget page;
        page.resize(300, 200);
        const auto colourPage = [&] {
            QPalette coloured = page.palette();
            coloured.setColor(QPalette::WindowText, pageInk);
            page.setPalette(coloured);
        };
        if (colouredFirst)
            colourPage();
        auto* direct = new QLabel(block, &page);
        auto* between = new QWidget(&page);
        // The direct label stays at the top, the widget between covers y 60 to 119 and the label
        // with its own colour starts at 130, so the three sample points lie well apart in the 200
        // pixel high page.
        between->setGeometry(0, 60, 300, 60);
        auto* nested = new QLabel(block, between);
        auto* own = new QLabel(block, &page);
        own->move(0, 130);
        QPalette owned = own->palette();
        owned.setColor(QPalette::WindowText, ownInk);
        own->setPalette(owned);
        for (QLabel* label : { direct, nested, own })
            sized(label);
        page.show();
        if (!colouredFirst) {
            // The result is dropped on purpose: this paints the labels once before the page has
            // its colour. A label that settled its colour at the first paint and held on to it
            // would then fail the checks below.
            ink(page, direct);
            colourPage();
        }
        EXPECT_LE(distance(ink(page, direct), pageInk), 6) << "a label on the page";
        EXPECT_LE(distance(ink(page, nested), pageInk), 6) << "a label inside a plain widget";
        EXPECT_LE(distance(ink(page, own), ownInk), 6) << "a label with its own colour";
        // The page's colour taken away again: the theme's text colour.
        QPalette plain = page.palette();
        // The copy still contains the page's ink, but a resolve mask of 0 says that none of its
        // roles was set explicitly. Setting it makes the page resolve its colours afresh, so the
        // ink no longer reaches the labels.
        plain.setResolveMask(0);
        page.setPalette(plain);
        EXPECT_LE(distance(ink(page, direct), theme.scheme.onSurface), 6) << "uncoloured again";
        // The label's palette carries WindowText in its own mask, so neither colouring the page
        // nor clearing it may touch this label.
        EXPECT_LE(distance(ink(page, own), ownInk), 6) << "its own colour stays";
    }
    ThemeHost::instance().setTheme(before, false);
}

// A button box's dismissing buttons are text buttons, its action stays filled; a button given
// a kind keeps it.
TEST(ThemeStyle, ADialogsDismissingButtonsAreTextButtons)
{
    const AppTheme before = currentTheme();
    const AppTheme theme = AppTheme::getLightTheme();
    ThemeHost::instance().setTheme(theme, false);
    const ColorScheme& scheme = theme.scheme;
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* box = new QDialogButtonBox(&dialog);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* no = box->addButton(QStringLiteral("No"), QDialogButtonBox::NoRole);
    QPushButton* save = box->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QPushButton* kept = box->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // This button has the same role as Cancel and gets its kind before anything is polished, so a
    // kind handed out by role alone would turn it into "text" and show up below.
    kept->setProperty("buttonKind", QStringLiteral("tonal"));
    column->addWidget(box);
    dialog.resize(480, 120);
    dialog.ensurePolished();
    for (QPushButton* button : { cancel, no, save, kept })
        button->ensurePolished();
    // The empty string for Save stands for a property that was not set: property() then answers an
    // invalid QVariant, whose toString() is empty. That is the default kind, drawn filled.
    const std::pair<QPushButton*, QString> kinds[] = { { cancel, QStringLiteral("text") },
        { no, QStringLiteral("text") }, { save, QString() }, { kept, QStringLiteral("tonal") } };
    for (const auto& [button, kind] : kinds)
        EXPECT_EQ(button->property("buttonKind").toString(), kind) << button->text().toStdString();
    // Drawn: the cancel button's ground is the dialog's, the action's the primary colour.
    for (const auto& [button, filled] : { std::pair { cancel, false }, std::pair { save, true } }) {
        // The size replaces what the layout gave, so that the sample point has a known place: at
        // (60, 6) in a button of 120 by 40 it lies above the centred text and inside the button's
        // ground.
        button->resize(120, 40);
        QImage image(button->size(), QImage::Format_ARGB32);
        image.fill(scheme.surface);
        button->render(&image);
        const QColor ground = image.pixelColor(QPoint(button->width() / 2, 6));
        const QColor expected = filled ? scheme.primary : scheme.surface;
        EXPECT_LE(distance(ground, expected), 12) << ground.name().toStdString();
    }
    ThemeHost::instance().setTheme(before, false);
}

// Whether some pixel of `area` lies within `tolerance` of `color`.
bool anyNear(const QImage& image, const QRect& area, const QColor& color, int tolerance)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, so both loops
    // include them. The area has to lie within the image, and an empty one gives false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixelColor(x, y), color) <= tolerance)
                return true;
    return false;
}

// Paints the widget and its children without the window background, so `ground` stays visible
// wherever they paint nothing. Callers can therefore compare unpainted places, and colours blended
// over them, with the ground they passed in.
QImage drawn(QWidget& widget, const QColor& ground)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Radio buttons, switches, sliders, tabs and list tiles take the theme's accent where they are
// on or chosen, in the light, the dark and the high-contrast theme. Read from drawn pixels.
TEST(ThemeStyle, ChoiceControlsAreDrawnInTheAccent)
{
    const AppTheme before = currentTheme();
    // This third theme joins high contrast with another variant than the first two use by default,
    // so the accent is also checked away from the standard settings.
    ThemePreferences highContrast;
    highContrast.highContrast = true;
    highContrast.themeVariant = AppThemeVariant::midnightLab;
    const std::pair<const char*, AppTheme> themes[]
        = { { "light", AppTheme::getLightTheme() }, { "dark", AppTheme::getDarkTheme() },
              { "high contrast", AppTheme::getDarkTheme(highContrast) } };
    for (const auto& [name, theme] : themes) {
        SCOPED_TRACE(name);
        ThemeHost::instance().setTheme(theme, false);
        const ColorScheme& s = theme.scheme;
        const QColor ground = theme.baseSurface;
        for (const bool on : { false, true }) {
            SCOPED_TRACE(on ? "on" : "off");
            QRadioButton radio(QStringLiteral("Offence"));
            const QRect ring = shownIndicator(radio, on, QStyle::SE_RadioButtonIndicator);
            // Has to follow shownIndicator(), which sets the state and the size that this image is
            // made from.
            const QImage image = drawn(radio, ground);
            EXPECT_LE(distance(image.pixelColor(ring.left() + 2, ring.center().y()),
                          on ? s.primary : s.onSurfaceVariant),
                40)
                << "the ring";
            // The middle of the ring shows the dot when the button is on. When it is off, the bare
            // ground has to show through, so a ring filled in any other colour fails.
            EXPECT_LE(distance(image.pixelColor(ring.center()), on ? s.primary : ground), 8)
                << "the dot";

            ToggleSwitch toggle;
            toggle.setChecked(on);
            // Painted straight after setChecked() with no event loop in between, so the thumb must
            // already stand at its end.
            const QImage switched = drawn(toggle, ground);
            const int mid = toggle.height() / 2;
            // The thumb is read 10 pixels from the end it rests at and the track 8 pixels from the
            // opposite end, so the two points swap sides with the state.
            const QColor thumb = switched.pixelColor(on ? toggle.width() - 10 : 10, mid);
            const QColor track = switched.pixelColor(on ? 8 : toggle.width() - 8, mid);
            EXPECT_LE(distance(thumb, on ? s.primary : s.outline), 8) << "the thumb";
            EXPECT_LE(distance(track,
                          on ? Tones::blend(s.primary, 0.5, ground) : s.surfaceContainerHighest),
                8)
                << "the track";
        }

        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(50);
        // At value 50 of 0 to 100 the thumb stands in the middle of the 200 pixels. So x = 20 is
        // on the active track, x = 100 on the thumb and x = 180 on the rest of the track.
        slider.resize(200, 30);
        const QImage slid = drawn(slider, ground);
        const int y = slider.height() / 2;
        EXPECT_LE(distance(slid.pixelColor(20, y), s.primary), 8) << "the active track";
        EXPECT_LE(distance(slid.pixelColor(100, y), s.primary), 8) << "the thumb";
        EXPECT_LE(distance(slid.pixelColor(180, y), Tones::blend(s.primary, 0.24, ground)), 8)
            << "the track beyond the thumb";

        QTabBar tabs;
        tabs.addTab(QStringLiteral("Sign In"));
        tabs.addTab(QStringLiteral("Sign Up"));
        tabs.setCurrentIndex(0);
        tabs.resize(tabs.sizeHint());
        const QImage tabbed = drawn(tabs, ground);
        const QRect chosen = tabs.tabRect(0);
        const QRect other = tabs.tabRect(1);
        // The indicator is looked for at the lower edge of the tab, one row above the last. The
        // same row under the other tab must be bare ground.
        EXPECT_LE(
            distance(tabbed.pixelColor(chosen.center().x(), chosen.bottom() - 1), s.primary), 8)
            << "the indicator";
        EXPECT_LE(distance(tabbed.pixelColor(other.center().x(), other.bottom() - 1), ground), 8);
        // The lowest four rows are left out, because the indicator there is drawn in an accent too
        // and could be taken for the label.
        EXPECT_TRUE(anyNear(tabbed, chosen.adjusted(0, 0, 0, -4), theme.accentText(), 30))
            << "the selected label";
        EXPECT_TRUE(anyNear(tabbed, other.adjusted(0, 0, 0, -4), s.onSurfaceVariant, 30))
            << "the unselected label";
        // Together with the check before it this shows that the unselected label is drawn in its
        // own colour and has no pixel close to the accent.
        EXPECT_FALSE(anyNear(tabbed, other.adjusted(0, 0, 0, -4), theme.accentText(), 30));

        QListWidget list;
        list.addItem(QStringLiteral("Qt"));
        list.addItem(QStringLiteral("zlib"));
        list.resize(220, 140);
        // In the list's default selection mode, making a row current also selects it, so the first
        // tile is drawn as chosen.
        list.setCurrentRow(0);
        list.ensurePolished();
        const QImage listed = drawn(list, ground);
        const QRect row = list.visualItemRect(list.item(0));
        // visualItemRect() answers in the coordinates of the viewport, while the image shows the
        // whole list with its frame. Without this offset the samples would be shifted by the
        // frame's width.
        const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
        const QRect tile = row.translated(origin);
        // With a line height of 17, for example, the row must be at least 17 + 16 = 33 high.
        EXPECT_GE(row.height(), list.fontMetrics().height() + 16) << "8 above and below";
        // Eight pixels in is before the content begins, so this is the tile's ground with no text
        // over it.
        EXPECT_LE(distance(listed.pixelColor(tile.left() + 8, tile.center().y()),
                      ThemeStyle::selectedTileGround()),
            8)
            << "the selected ground";
        // Looks at the first 15 columns, 0 to 14, of the tile. Ink found there would mean that the
        // text begins too early.
        EXPECT_FALSE(anyNear(listed, QRect(tile.left(), tile.top(), 15, tile.height()),
            ThemeStyle::selectedTileInk(), 40))
            << "the content starts 16 in";
        EXPECT_TRUE(anyNear(listed, tile, ThemeStyle::selectedTileInk(), 30))
            << "the selected content";
    }
    ThemeHost::instance().setTheme(before, false);
}

// The families the themes name are installed: Midnight Lab's Inter and Intensity Orange's
// Montserrat draw in their own faces, not in a fallback.
// Sets the light theme, with or without high contrast, and answers it.
AppTheme lightThemeSet(bool highContrast)
{
    ThemePreferences preferences;
    preferences.highContrast = highContrast;
    // The same theme is set and handed back, so callers compare the drawn pixels with exactly the
    // colours in force.
    const AppTheme theme = AppTheme::getLightTheme(preferences);
    ThemeHost::instance().setTheme(theme, false);
    return theme;
}

// A page in the theme's page background.
void onPageGround(QWidget& page, const AppTheme& theme)
{
    // The object name ties the rule to the page alone. A background without a selector would pass
    // on to the children and paint over the card or button under test.
    page.setObjectName(QStringLiteral("page"));
    page.setStyleSheet(
        QStringLiteral("#page { background: %1; }").arg(theme.scaffoldBackground.name()));
}

// High contrast changes more than colours: a card is outlined in the outline colour and raised
// higher (its shadow reaches further), and a divider is drawn 2 thick instead of 1.
TEST(ThemeStyle, HighContrastOutlinesCardsAndThickensDividers)
{
    const AppTheme before = currentTheme();
    // What one picture of the page shows: whether the card's edge has the outline colour, and how
    // many pixel rows the divider and the card's shadow take.
    struct Look {
        bool outlined = false;
        int dividerRows = 0;
        int shadowRows = 0;
    };
    // Builds the same page under either contrast and measures it, so any difference between the
    // two results comes from the theme.
    const auto lookOf = [](bool highContrast) {
        const AppTheme theme = lightThemeSet(highContrast);
        QWidget page;
        onPageGround(page, theme);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(20);
        auto* card = new ThemeCard(&page);
        card->setFixedSize(160, 100);
        column->addWidget(card);
        auto* divider = new QFrame(&page);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        page.resize(200, 220);
        page.ensurePolished();
        page.show();
        // Lets the layout place the card and the divider before their positions are read and the
        // picture is taken.
        QApplication::processEvents();
        // The picture is read with widget coordinates, which fits as long as one widget unit is
        // one pixel on the screen in use.
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        Look look;
        const QRect at(card->mapTo(&page, QPoint(0, 0)), card->size());
        // The card's left edge at mid height, inside the shadow's room.
        const int room = themeCardShadowRoom(theme);
        const QColor edge = image.pixelColor(at.left() + room, at.center().y());
        look.outlined = distance(edge, theme.scheme.outline) <= 24;
        // Rows below the card darker than the page: its shadow.
        const QColor ground = theme.scaffoldBackground;
        // Walks down the card's middle column from just below its visible edge, which lies `room`
        // above the widget's own, and stops 8 rows past the widget. The divider is at least the
        // layout's spacing of 20 away and is not reached. Rows in the page's or the card's own
        // colour do not count.
        for (int y = at.bottom() - room + 1; y <= at.bottom() + 8 && y < image.height(); ++y)
            if (distance(image.pixelColor(at.center().x(), y), ground) > 2
                && distance(image.pixelColor(at.center().x(), y), theme.baseSurface) > 2)
                ++look.shadowRows;
        const int x = divider->mapTo(&page, QPoint(divider->width() / 2, 0)).x();
        // Starts below the card, so that the card's own outline, drawn in the same colour, is not
        // counted as part of the divider.
        for (int y = at.bottom() + 1; y < image.height(); ++y)
            if (distance(image.pixelColor(x, y), theme.scheme.outline) <= 8)
                ++look.dividerRows;
        return look;
    };
    const Look plain = lookOf(false);
    const Look high = lookOf(true);
    EXPECT_FALSE(plain.outlined);
    EXPECT_TRUE(high.outlined) << "a 1 px outline with high contrast";
    EXPECT_EQ(plain.dividerRows, 1);
    EXPECT_EQ(high.dividerRows, 2);
    // The two counts are compared with each other and not with fixed numbers, since the faint end
    // of a shadow may fall under the threshold.
    EXPECT_GT(high.shadowRows, plain.shadowRows) << "elevation 8 instead of 2";
    ThemeHost::instance().setTheme(before, false);
}

// A button of the default kind stands raised: a shadow below it, deeper with high contrast.
// A text button, a disabled one and one a screen restyles cast none.
TEST(ThemeStyle, ARaisedButtonCastsItsElevationsShadow)
{
    const AppTheme before = currentTheme();
    // Counts the rows under the button that differ from the page. The change in `set` is made
    // before the button is shown, so it applies from the first paint.
    const auto shadowRows = [](bool highContrast, const std::function<void(QPushButton&)>& set) {
        const AppTheme theme = lightThemeSet(highContrast);
        QWidget page;
        onPageGround(page, theme);
        auto* button = new QPushButton(QStringLiteral("Save"), &page);
        set(*button);
        button->setGeometry(20, 20, 120, 44);
        page.resize(160, 90);
        page.show();
        QApplication::processEvents();
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int rows = 0;
        // The button covers y 20 to 63, so rows 64 to 89 of the page are looked at. A widget
        // cannot paint outside its own rectangle, so what is found here was painted by something
        // other than the button.
        for (int y = button->geometry().bottom() + 1; y < image.height(); ++y)
            if (distance(
                    image.pixelColor(button->geometry().center().x(), y), theme.scaffoldBackground)
                > 2)
                ++rows;
        return rows;
    };
    const auto plain = [](QPushButton&) {};
    const int raised = shadowRows(false, plain);
    EXPECT_GE(raised, 1) << "elevation 1";
    EXPECT_GT(shadowRows(true, plain), raised) << "elevation 8 with high contrast";
    // The cases without a shadow use high contrast, where the shadow is deepest, so a leftover of
    // it would be easiest to see.
    EXPECT_EQ(shadowRows(true,
                  [](QPushButton& b) { b.setProperty("buttonKind", QStringLiteral("text")); }),
        0);
    EXPECT_EQ(shadowRows(true, [](QPushButton& b) { b.setEnabled(false); }), 0);
    EXPECT_EQ(shadowRows(true,
                  [](QPushButton& b) {
                      b.setStyleSheet(QStringLiteral("QPushButton { background: transparent; }"));
                  }),
        0);
    // A button deleted while shown takes its shadow with it: the page paints at once after.
    {
        QWidget page;
        auto* button = new QPushButton(QStringLiteral("Save"), &page);
        button->setGeometry(20, 20, 120, 44);
        page.resize(160, 90);
        page.show();
        QApplication::processEvents();
        // No events are processed between the deletion and the grab, so the page has to paint
        // correctly at once, without waiting for any deferred clean-up.
        delete button;
        EXPECT_FALSE(page.grab().isNull());
    }
    ThemeHost::instance().setTheme(before, false);
}

TEST(ThemeStyle, TheThemesFontFamiliesAreInstalled)
{
    const std::pair<AppThemeVariant, const char*> named[]
        = { { AppThemeVariant::midnightLab, "Inter" },
              { AppThemeVariant::intensityOrange, "Montserrat" } };
    for (const auto& [variant, family] : named) {
        ThemePreferences preferences;
        preferences.themeVariant = variant;
        // The theme is not set on the host: its text styles are enough here, and nothing has to be
        // put back.
        const AppTheme theme = AppTheme::getLightTheme(preferences);
        for (const ThemeTextStyle* style : { &theme.texts.bodyLarge, &theme.texts.displayLarge }) {
            // QFont::family() would repeat the requested name. QFontInfo answers the family that
            // was really matched, so a missing font shows up under the name of its fallback.
            const QFontInfo drawn(style->font());
            EXPECT_EQ(drawn.family(), QString::fromLatin1(family));
        }
    }
}

} // namespace
} // namespace velmora
