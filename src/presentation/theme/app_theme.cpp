/*
 * Turns the user's theme preferences and a brightness into a complete AppTheme, and that theme
 * into fonts, a QPalette and a Qt style sheet. Both public getters go through build(), which fills
 * the colour scheme from the variant's palette first, because the semantic colours, the tutorial
 * veil and the control styles are then derived from it. toPalette() and styleSheet() only read the
 * finished theme, so they have to be called again for a new one. lerp() mixes two finished themes,
 * and the ThemeContext functions supply a fallback where an optional part of a theme is absent.
 */
#include "presentation/theme/app_theme.h"

#include "core/platform/platform_appearance.h"
#include "presentation/theme/tones.h"

#include <QPalette>

namespace velmora {

namespace {

// The value is read as 0xAARRGGBB and its alpha is kept, which the plain QColor(QRgb) constructor
// would drop. An opaque colour therefore needs the leading FF; without it the colour is fully
// transparent.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

const QColor kWhite = QColor::fromRgba(0xFFFFFFFFu);
const QColor kBlack = QColor::fromRgba(0xFF000000u);

ThemeTextStyle style(double size, int weight, double spacing)
{
    ThemeTextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = spacing;
    return s;
}

// The 2021 type scale.
TextTheme typeScale2021()
{
    TextTheme t;
    t.displayLarge = style(57, 400, -0.25);
    t.displayMedium = style(45, 400, 0);
    t.displaySmall = style(36, 400, 0);
    t.headlineLarge = style(32, 400, 0);
    t.headlineMedium = style(28, 400, 0);
    t.headlineSmall = style(24, 400, 0);
    t.titleLarge = style(22, 400, 0);
    t.titleMedium = style(16, 500, 0.15);
    t.titleSmall = style(14, 500, 0.1);
    t.bodyLarge = style(16, 400, 0.5);
    t.bodyMedium = style(14, 400, 0.25);
    t.bodySmall = style(12, 400, 0.4);
    t.labelLarge = style(14, 500, 0.1);
    t.labelMedium = style(12, 500, 0.5);
    t.labelSmall = style(11, 500, 0.5);
    return t;
}

// Calls `f` on all fifteen styles by reference. A style added to TextTheme must be listed here
// too, or it gets neither the text colour nor the variant's family and spacing.
template<typename F> void forEachStyle(TextTheme& t, F&& f)
{
    for (ThemeTextStyle* s :
        { &t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
            &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge,
            &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall })
        f(*s);
}

// Starts from the plain scale, gives every style the one text colour, then lets the variant
// replace weights, spacing and family. A family left empty means that font() keeps the
// application's own.
TextTheme textsFor(AppThemeVariant variant, const QColor& text)
{
    TextTheme t = typeScale2021();
    forEachStyle(t, [&text](ThemeTextStyle& s) { s.color = text; });
    // Sets one weight per group and so overwrites differences inside a group. A variant that wants
    // a size to stand out must set it after this call.
    const auto weights = [&t](int display, int headline, int title, int body, int label) {
        for (ThemeTextStyle* s : { &t.displayLarge, &t.displayMedium, &t.displaySmall })
            s->weight = display;
        for (ThemeTextStyle* s : { &t.headlineLarge, &t.headlineMedium, &t.headlineSmall })
            s->weight = headline;
        for (ThemeTextStyle* s : { &t.titleLarge, &t.titleMedium, &t.titleSmall })
            s->weight = title;
        for (ThemeTextStyle* s : { &t.bodyLarge, &t.bodyMedium, &t.bodySmall })
            s->weight = body;
        for (ThemeTextStyle* s : { &t.labelLarge, &t.labelMedium, &t.labelSmall })
            s->weight = label;
    };
    switch (variant) {
    case AppThemeVariant::midnightLab:
        forEachStyle(t, [](ThemeTextStyle& s) { s.family = QStringLiteral("Inter"); });
        weights(700, 700, 600, 400, 500);
        // One flat value replaces the scale's own spacings, for example the -0.25 of displayLarge
        // and the 0.5 of bodyLarge.
        forEachStyle(t, [](ThemeTextStyle& s) { s.letterSpacing = 0.05; });
        break;
    case AppThemeVariant::intensityOrange:
        forEachStyle(t, [](ThemeTextStyle& s) { s.family = QStringLiteral("Montserrat"); });
        weights(800, 700, 600, 400, 500);
        forEachStyle(t, [](ThemeTextStyle& s) { s.letterSpacing = 0; });
        break;
    case AppThemeVariant::nordicCool:
    case AppThemeVariant::classicRugby:
        // These two variants end up with the plain type scale: the weights and spacings set here
        // equal those of typeScale2021(), and no family is named.
        weights(400, 400, 500, 400, 500);
        // The call above has just set all three title sizes to 500, so the large one is put back
        // to 400 here and must stay after it.
        t.titleLarge.weight = 400;
        t.displayLarge.letterSpacing = -0.25;
        t.titleMedium.letterSpacing = 0.15;
        t.titleSmall.letterSpacing = 0.1;
        t.bodyLarge.letterSpacing = 0.5;
        t.bodyMedium.letterSpacing = 0.25;
        t.bodySmall.letterSpacing = 0.4;
        t.labelLarge.letterSpacing = 0.1;
        t.labelMedium.letterSpacing = 0.5;
        t.labelSmall.letterSpacing = 0.5;
        break;
    }
    return t;
}

// High contrast works on three things here: text on surfaces becomes pure black or white, the dark
// surface becomes black, and borders and elevations grow. The accent, secondary and error colours
// stay those of the palette.
AppTheme build(const ThemePreferences& preferences, Brightness brightness)
{
    const BaseThemeColors& p = paletteFor(preferences.themeVariant);
    const bool light = brightness == Brightness::light;
    const bool hc = preferences.highContrast;
    AppTheme theme;
    theme.highContrast = hc;
    ColorScheme& s = theme.scheme;
    s.brightness = brightness;
    const QColor accent = argb(light ? p.accentLight : p.accentDark);
    s.primary = s.tertiary = accent;
    // Labels and icons on a filled accent: whichever of black and white reads on it.
    s.onPrimary = s.onTertiary = Tones::onColor(accent);
    s.secondary = argb(light ? p.secondaryLight : p.secondaryDark);
    s.onSecondary = light ? kWhite : argb(p.onSecondaryDark);
    s.error = argb(light ? p.errorLight : p.errorDark);
    s.onError = Tones::onColor(s.error);
    // A light surface is white with or without high contrast; only the dark one switches, from the
    // palette's shade to black.
    s.surface = light ? kWhite : (hc ? kBlack : argb(p.surfaceDark));
    s.onSurface = hc ? (light ? kBlack : kWhite) : argb(light ? p.onSurfaceLight : p.onSurfaceDark);
    // Under high contrast this equals onSurface, so secondary text is no longer told apart by its
    // colour.
    s.onSurfaceVariant = hc ? (light ? kBlack : kWhite)
                            : argb(light ? p.onSurfaceVariantLight : p.onSurfaceVariantDark);
    // The three container levels share one shade, so nesting one in another does not show by
    // colour alone.
    s.surfaceContainer = s.surfaceContainerHigh = s.surfaceContainerHighest
        = argb(light ? p.surfaceContainerLight : p.surfaceContainerDark);
    s.outline = argb(light ? p.outlineLight : p.outlineDark);
    s.outlineVariant = argb(light ? p.outlineVariantLight : p.outlineVariantDark);
    // Fixed shades that ignore the variant. The page colour that toPalette() uses for windows is
    // scaffoldBackground below, which does come from the palette.
    s.background = light ? kWhite : argb(0xFF121212u);
    s.onBackground = light ? kBlack : kWhite;
    theme.scaffoldBackground = argb(light ? p.backgroundLight : p.backgroundDark);
    theme.focusColor = accent;
    theme.focusColor.setAlphaF(0.12);
    // Has to be set after s.surface and before the semantic colours, which are worked out against
    // this ground.
    theme.baseSurface = light ? kWhite : s.surface;
    theme.semantic = AppSemanticColors::fromPalette(p, brightness, theme.baseSurface);
    theme.motion = MotionScale { preferences.reduceMotion };
    theme.tutorialVeil = TutorialVeil::forAccent(accent, brightness, hc);
    // Light themes write in black at alpha 0xDD, which is 221 of 255 or about 87 percent, so a
    // little of the ground shows through the text.
    theme.texts = textsFor(preferences.themeVariant, light ? argb(0xDD000000u) : kWhite);
    ControlStyles& c = theme.controls;
    c.appBarScrolledElevation = hc ? 8 : 4;
    c.cardElevation = hc ? 8 : 2;
    // Outside high contrast the card border keeps its default.
    if (hc)
        c.cardBorder = s.outline;
    c.buttonElevation = hc ? 8 : 1;
    c.outlinedBorderWidth = hc ? 2 : 1;
    c.inputBorderWidth = hc ? 2 : 1;
    c.dividerThickness = hc ? 2 : 1;
    return theme;
}

// Alpha is written from 0 to 255, as Qt style sheets take it, and not as the 0 to 1 of the web.
// Opaque white becomes rgba(255,255,255,255).
QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Where the secondary colour is nearly the colour of the grounds a tonal button stands on (cards
// and fields in the surface container, dialogs on the surface, the page), the button keeps its
// fill and gains a 1 px edge in the secondary's shade that reads on all of them at 3:1, as a
// container colour that cannot stand apart does.
QString tonalEdge(const AppTheme& theme)
{
    const ColorScheme& s = theme.scheme;
    const std::initializer_list<QColor> grounds { s.surfaceContainer, s.surface,
        theme.scaffoldBackground };
    bool apart = true;
    // A single close ground is enough to ask for the edge: ratios of 1.6, 1.4 and 1.2 leave
    // `apart` false because of the last one. Equal colours have a ratio of 1.
    for (const QColor& ground : grounds)
        apart = apart && Tones::contrastRatio(s.secondary, ground) >= 1.3;
    // The empty text adds nothing to the tonal rule, so the borderless 12 by 16 padding of the
    // general button rule stays in force.
    if (apart)
        return QString();
    // The padding gives up the edge's pixel, so the button keeps its size.
    return QStringLiteral("border: 1px solid %1; padding: 11px 15px; ")
        .arg(css(Tones::readableOn(s.secondary, grounds, 3.0)));
}

} // namespace

QFont ThemeTextStyle::font() const
{
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({ family });
    // Sizes are pixels, not points, so the text does not grow with the screen's logical DPI.
    // Fractions are rounded to whole pixels.
    font.setPixelSize(qRound(size));
    // The cast relies on the weight scale of Qt 6, where 400 is normal and 700 is bold.
    font.setWeight(QFont::Weight(weight));
    // Absolute spacing adds this many pixels between letters; the percentage type would read the
    // same number quite differently.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Changes a copy of titleLarge, so the family and letter spacing of the variant carry over while
// the theme's own title style stays at its size of 22.
QFont AppTheme::appBarTitleFont() const
{
    ThemeTextStyle title = texts.titleLarge;
    title.size = 20;
    title.weight = 600;
    return title.font();
}

// Without preferences a default-constructed ThemePreferences decides the variant, contrast and
// motion, here and in the dark getter.
AppTheme AppTheme::getLightTheme(const std::optional<ThemePreferences>& preferences)
{
    return build(preferences.value_or(ThemePreferences {}), Brightness::light);
}

AppTheme AppTheme::getDarkTheme(const std::optional<ThemePreferences>& preferences)
{
    return build(preferences.value_or(ThemePreferences {}), Brightness::dark);
}

QColor AppTheme::accentText() const
{
    return readableInk(scheme.primary);
}

// Passes all three grounds in one call to get one shade for them together, so a caller need not
// know whether its text lands on a surface, the page or a container.
QColor AppTheme::readableInk(const QColor& color) const
{
    return Tones::readableOn(color, { baseSurface, scaffoldBackground, scheme.surfaceContainer });
}

// For text on a wash of its own colour. The wash moves each ground towards the ink and lowers the
// contrast, so the ink is judged against the three blended grounds and not the bare ones that
// readableInk() uses.
QColor AppTheme::readableInkOnTint(const QColor& color, double alpha) const
{
    QColor opaque = color;
    // Any alpha in `color` is dropped, so that `alpha` alone sets the strength of the tint and the
    // ink starts out opaque.
    opaque.setAlpha(255);
    const auto tint = [&](const QColor& ground) { return Tones::blend(opaque, alpha, ground); };
    return Tones::readableOn(
        opaque, { tint(baseSurface), tint(scaffoldBackground), tint(scheme.surfaceContainer) });
}

QPalette AppTheme::toPalette() const
{
    QPalette palette;
    const ColorScheme& s = scheme;
    palette.setColor(QPalette::Window, scaffoldBackground);
    palette.setColor(QPalette::WindowText, s.onSurface);
    palette.setColor(QPalette::Base, baseSurface);
    palette.setColor(QPalette::AlternateBase, s.surfaceContainer);
    palette.setColor(QPalette::Text, s.onSurface);
    palette.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    palette.setColor(QPalette::Button, s.surfaceContainer);
    palette.setColor(QPalette::ButtonText, s.onSurface);
    palette.setColor(QPalette::BrightText, s.onPrimary);
    palette.setColor(QPalette::Highlight, s.primary);
    palette.setColor(QPalette::HighlightedText, s.onPrimary);
    // Links are text on the page, so they take the accent's readable form and not the raw accent
    // used for fills.
    palette.setColor(QPalette::Link, accentText());
    // Tooltips swap the surface and its text colour. The QToolTip rule in styleSheet() uses the
    // same pair, so the two should change together.
    palette.setColor(QPalette::ToolTipBase, s.onSurface);
    palette.setColor(QPalette::ToolTipText, s.surface);
    palette.setColor(QPalette::Mid, s.outline);
    palette.setColor(QPalette::Midlight, s.outlineVariant);
    palette.setColor(QPalette::Dark, s.outline);
    palette.setColor(QPalette::Light, s.surface);
    QColor disabled = s.onSurface;
    disabled.setAlphaF(0.38);
    // Must come after the calls above: setColor() without a group writes every group, the disabled
    // one included, and would overwrite these faded colours.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

// Builds the sheet as a run of rules whose order matters: where two rules weigh the same, Qt lets
// the later one win. General rules therefore come before the special ones that adjust them.
QString AppTheme::styleSheet() const
{
    const ColorScheme& s = scheme;
    const ControlStyles& c = controls;
    QColor selection = s.primary;
    selection.setAlphaF(0.3);
    QColor pressed = s.primary.darker(115);
    QColor disabledFill = s.onSurface;
    disabledFill.setAlphaF(0.12);
    QColor disabledText = s.onSurface;
    disabledText.setAlphaF(0.38);
    QColor hover = s.primary;
    hover.setAlphaF(0.08);
    // All button text takes the family of labelLarge; when the variant names none, the rule leaves
    // the font family alone.
    const QString family = texts.labelLarge.family.isEmpty()
        ? QString()
        : QStringLiteral("font-family: \"%1\";").arg(texts.labelLarge.family);
    QString sheet;
    // In Qt's box model min-width and min-height leave out the padding. The two 16 px sides are
    // therefore taken off the wanted width, so 88 would be written as 56, and a height of 20 plus
    // twice 12 makes a button at least 44 px tall.
    sheet += QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                            "%3px; padding: 12px 16px; min-width: %4px; min-height: 20px; "
                            "font-weight: 500; %5 }")
                 .arg(css(s.primary), css(s.onPrimary))
                 .arg(c.buttonRadius)
                 .arg(c.buttonMinWidth - 32)
                 .arg(family);
    sheet
        += QStringLiteral("QPushButton:hover { background: %1; }").arg(css(s.primary.lighter(108)));
    // A button pressed with the mouse is hovered as well, and both rules weigh the same, so this
    // one must follow the hover rule to show.
    sheet += QStringLiteral("QPushButton:pressed { background: %1; }").arg(css(pressed));
    sheet += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                 .arg(css(disabledFill), css(disabledText));
    sheet += QStringLiteral("QPushButton:focus { outline: none; }");
    // The kinds are chosen by the widget's dynamic property `buttonKind`; a button without it
    // keeps the filled look above. Qt does not restyle a widget when such a property changes
    // later, so set it before the button is first styled or polish the button again. An attribute
    // weighs as much as a state, so these later rules also win over the plain pressed rule: a text
    // button gets no accent fill while pressed.
    sheet
        += QStringLiteral("QPushButton[buttonKind=\"text\"] { background: transparent; color: %1; }"
                          "QPushButton[buttonKind=\"text\"]:hover { background: %2; }")
               .arg(css(accentText()), css(hover));
    sheet
        += QStringLiteral("QPushButton[buttonKind=\"outlined\"] { background: transparent; color: "
                          "%1; border: %2px solid %3; }"
                          "QPushButton[buttonKind=\"outlined\"]:hover { background: %4; }")
               .arg(css(s.onSurface))
               .arg(c.outlinedBorderWidth)
               .arg(css(s.outline), css(hover));
    sheet
        += QStringLiteral("QPushButton[buttonKind=\"destructive\"] { background: %1; color: %2; }")
               .arg(css(s.error), css(s.onError));
    // The tonal form: the secondary container and its on-colour, which are the secondary colour
    // and on-secondary here (the scheme defines no container colours), below a filled button in
    // weight and standing out from the cards and fields drawn in the surface containers. Hover
    // and press lay the on-colour over it, as a state layer does.
    sheet += QStringLiteral("QPushButton[buttonKind=\"tonal\"] { background: %1; color: %2; %5}"
                            "QPushButton[buttonKind=\"tonal\"]:hover { background: %3; }"
                            "QPushButton[buttonKind=\"tonal\"]:pressed { background: %4; }")
                 .arg(css(s.secondary), css(s.onSecondary),
                     css(Tones::blend(s.onSecondary, 0.08, s.secondary)),
                     css(Tones::blend(s.onSecondary, 0.12, s.secondary)), tonalEdge(*this));
    // A disabled button of any kind looks disabled: these outweigh each kind's own colours.
    sheet += QStringLiteral("QPushButton[buttonKind=\"filled\"]:disabled, "
                            "QPushButton[buttonKind=\"tonal\"]:disabled, "
                            "QPushButton[buttonKind=\"destructive\"]:disabled { background: %1; "
                            "color: %2; }"
                            "QPushButton[buttonKind=\"text\"]:disabled { background: transparent; "
                            "color: %2; }"
                            "QPushButton[buttonKind=\"outlined\"]:disabled { background: "
                            "transparent; color: %2; border-color: %1; }")
                 .arg(css(disabledFill), css(disabledText));
    // This rule must stay ahead of the combo box rule below. Both weigh the same, and the padding
    // shorthand here would otherwise wipe out the 36 px kept free for the arrow.
    sheet
        += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox { background: "
                          "%1; color: %2; border: %3px solid %4; border-radius: 8px; padding: "
                          "12px 16px; selection-background-color: %5; selection-color: %2; }")
               .arg(css(s.surfaceContainer), css(s.onSurface))
               .arg(c.inputBorderWidth)
               .arg(css(s.outline), css(selection));
    // The arrow sits in the field's own padding: without a drop-down rule the base style draws its
    // framed button there, cut off by the rounded border.
    sheet
        += QStringLiteral("QComboBox { padding-right: 36px; }"
                          "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: "
                          "center right; width: 32px; border: none; background: transparent; }"
                          "QComboBox::down-arrow { image: url(:/velmora/%5); width: 20px; "
                          "height: 20px; }"
                          "QComboBox QAbstractItemView { background: %1; color: %2; "
                          "selection-background-color: %3; border: 1px solid %4; outline: none; }")
               .arg(css(baseSurface), css(s.onSurface), css(hover), css(s.outlineVariant),
                   isDark() ? QStringLiteral("expand_more_on_dark.svg")
                            : QStringLiteral("expand_more_on_light.svg"));
    // The text keeps its 16 by 12 inset when the focused border grows to 2.
    const int focusShift = 2 - static_cast<int>(c.inputBorderWidth);
    // Border and padding add up to the same inset in both states. With a normal border of 1 the
    // shift is 1 and the padding 11 by 15, so 2 + 11 equals 1 + 12; in high contrast the border is
    // 2 already and the padding stays 12 by 16.
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px "
                            "solid %1; padding: %2px %3px; }")
                 .arg(css(s.primary))
                 .arg(12 - focusShift)
                 .arg(16 - focusShift);
    // A label takes its text colour from its palette (the application's on-surface unless a
    // screen colours it): a colour here would win over every palette.
    sheet += QStringLiteral("QCheckBox, QRadioButton { color: %1; background: transparent; }"
                            "QLabel { background: transparent; }")
                 .arg(css(s.onSurface));
    sheet += QStringLiteral("QToolTip { background: %1; color: %2; border: none; padding: 6px 8px; "
                            "border-radius: 4px; }")
                 .arg(css(s.onSurface), css(s.surface));
    sheet += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; "
                            "border-radius: 8px; padding: 6px 0; }"
                            "QMenu::item { padding: 10px 24px 10px 16px; }"
                            "QMenu::item:selected { background: %4; }")
                 .arg(css(baseSurface), css(s.onSurface), css(s.outlineVariant), css(hover));
    // The add-line and sub-line parts are the arrow buttons at the ends of a scroll bar; a size of
    // zero removes them.
    sheet += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; }"
                            "QScrollBar::handle:vertical { background: %1; border-radius: 4px; "
                            "min-height: 24px; margin: 2px; }"
                            "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }")
                 .arg(css(s.outlineVariant));
    sheet += QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; "
                            "max-height: 4px; } QProgressBar::chunk { background: %2; }")
                 .arg(css(s.surfaceContainer), css(s.primary));
    return sheet;
}

// A `t` at or beyond either end returns that theme whole, so an overshooting animation cannot push
// colours out of range.
AppTheme AppTheme::lerp(const AppTheme& a, const AppTheme& b, double t)
{
    if (t <= 0.0)
        return a;
    if (t >= 1.0)
        return b;
    // What is not mixed below, such as brightness, text styles and control metrics, comes from the
    // nearer theme and switches over at one half. At 0.25 the fonts are still those of `a`, while
    // the colours have gone a quarter of the way to `b`.
    AppTheme out = t < 0.5 ? a : b;
    // A colour added to ColorScheme has to be listed here as well; otherwise it jumps at the
    // halfway point while the others glide.
    QColor ColorScheme::*fields[] = { &ColorScheme::primary, &ColorScheme::onPrimary,
        &ColorScheme::secondary, &ColorScheme::onSecondary, &ColorScheme::tertiary,
        &ColorScheme::onTertiary, &ColorScheme::error, &ColorScheme::onError, &ColorScheme::surface,
        &ColorScheme::onSurface, &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainer,
        &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
        &ColorScheme::outline, &ColorScheme::outlineVariant, &ColorScheme::background,
        &ColorScheme::onBackground };
    for (auto field : fields)
        out.scheme.*field = lerpColor(a.scheme.*field, b.scheme.*field, t);
    out.scaffoldBackground = lerpColor(a.scaffoldBackground, b.scaffoldBackground, t);
    out.focusColor = lerpColor(a.focusColor, b.focusColor, t);
    out.baseSurface = lerpColor(a.baseSurface, b.baseSurface, t);
    // An optional part is mixed only when both themes have it. If one lacks it, the copy taken
    // above decides, so the part appears or vanishes at the halfway point.
    if (a.semantic && b.semantic)
        out.semantic = AppSemanticColors::lerp(*a.semantic, *b.semantic, t);
    if (a.motion && b.motion)
        out.motion = MotionScale::lerp(*a.motion, *b.motion, t);
    if (a.tutorialVeil && b.tutorialVeil)
        out.tutorialVeil = TutorialVeil::lerp(*a.tutorialVeil, *b.tutorialVeil, t);
    return out;
}

namespace ThemeContext {

const TextTheme& texts(const AppTheme& theme)
{
    return theme.texts;
}

// The result refers into `theme` when it has semantic colours, so the theme must outlive the use
// of it. The fallback is built once, on first need, and lasts for the rest of the run; it is a
// light set even for a dark theme.
const AppSemanticColors& semantic(const AppTheme& theme)
{
    if (theme.semantic)
        return *theme.semantic;
    static const AppSemanticColors fallback
        = AppSemanticColors::fromPalette(NordicCoolColors, Brightness::light, kWhite);
    return fallback;
}

MotionScale motion(const AppTheme& theme)
{
    // The platform's setting is asked first at each call and wins over the theme, so motion is
    // reduced even where the preferences allow it.
    if (PlatformAppearance::instance()->animationsDisabled())
        return MotionScale { true };
    return theme.motion.value_or(MotionScale {});
}

TutorialVeil tutorialVeil(const AppTheme& theme)
{
    // Without a veil of its own a theme gets black at alpha 0x80, which is about half, with the
    // second value left unset.
    return theme.tutorialVeil.value_or(TutorialVeil { argb(0x80000000u), std::nullopt });
}

} // namespace ThemeContext

} // namespace velmora
