/*
 * Builds the small widgets the sharing dialogs are made of: labels, buttons, badges, tinted boxes,
 * a link field and a dialog header. The buttons share one helper that sets icon, cursor, height
 * and style sheet, and their icons come from a cache of drawn glyphs. Colours are read from the
 * current theme while a widget is being built and written into its palette or style sheet, so
 * nothing here recolours a widget that already exists. Widgets are handed to the parent passed in,
 * which owns them by Qt's usual rules.
 */
#include "presentation/widgets/sharing/sharing_parts.h"

#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <tuple>

namespace velmora::SharingParts {

QString text(const char* keyPath)
{
    return browserText(keyPath);
}

QString text(const char* keyPath, const i18n::TextArgs& args)
{
    return browserText(keyPath, args);
}

QString tinted(const QColor& color, double alpha)
{
    // Only the red, green and blue of the colour are used; its own alpha is dropped in favour of
    // the argument. Pure red at 0.12 gives "rgba(255, 0, 0, 0.12)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

QIcon glyphIcon(char32_t codePoint, const QColor& color, int pixelSize)
{
    // Every dialog asks again for the same few glyphs in the same colours: each is drawn once.
    static std::map<std::tuple<char32_t, quint64, int>, QIcon> drawn;
    // The colour enters the key with its alpha, at 16 bits a channel, so two shades that differ
    // only in opacity get separate icons. Entries are not removed, and the map has no lock: call
    // this from the UI thread, as pixmaps require anyway.
    const std::tuple key(codePoint, quint64(color.rgba64()), pixelSize);
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    // Twice the pixels at a device pixel ratio of 2: an 18 px icon is drawn into 36 by 36 pixels,
    // while the painting below still works in coordinates from 0 to 18.
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, pixelSize, pixelSize), codePoint, color, pixelSize);
    // Ended before the pixmap is copied into the icon, since a pixmap should not be shared while a
    // painter is still active on it.
    painter.end();
    return drawn.emplace(key, QIcon(pixmap)).first->second;
}

QLabel* label(const QString& text, const QColor& color, int pixelSize, int weight, QWidget* parent)
{
    auto* out = new QLabel(text, parent);
    // Names and titles may hold characters that look like markup; as plain text they are shown as
    // typed instead of being interpreted.
    out->setTextFormat(Qt::PlainText);
    out->setWordWrap(true);
    QFont font = out->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    out->setFont(font);
    QPalette palette = out->palette();
    // A label draws its text in the WindowText role. Setting it in the palette leaves the label
    // without a style sheet of its own.
    palette.setColor(QPalette::WindowText, color);
    out->setPalette(palette);
    return out;
}

namespace {

QPushButton* styled(const QString& text, char32_t icon, const QColor& foreground,
    const QString& sheet, QWidget* parent, const char* kind)
{
    auto* button = new QPushButton(text, parent);
    // Named although the sheet below draws it: the kind is what sets it apart from a raised button.
    button->setProperty("buttonKind", QString::fromLatin1(kind));
    // Code point 0 stands for no icon. Otherwise the glyph is drawn in the foreground given here,
    // at the default 18 px, because the text colour in the style sheet does not recolour an icon.
    if (icon)
        button->setIcon(glyphIcon(icon, foreground));
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(sheet);
    return button;
}

} // namespace

QPushButton* filledButton(const QString& text, char32_t icon, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    return styled(text, icon, scheme.onPrimary,
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 8px 16px; font-weight: 600; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(scheme.primary.name(), scheme.onPrimary.name(),
                scheme.surfaceContainerHighest.name(), scheme.onSurfaceVariant.name()),
        parent, "filled");
}

QPushButton* outlinedButton(
    const QString& text, char32_t icon, QWidget* parent, std::optional<QColor> colour)
{
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    // A caller's colour goes through readableInk just as the primary one does, so the text and the
    // icon may come out in a different shade than the one passed in. The border stays in the
    // outline colour whichever ink is chosen.
    const QColor ink = theme.readableInk(colour.value_or(scheme.primary));
    return styled(text, icon, ink,
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
            .arg(ink.name(), scheme.outline.name()),
        parent, "outlined");
}

QPushButton* textButton(const QString& text, char32_t icon, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const QColor ink = theme.accentText();
    return styled(text, icon, ink,
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                       " padding: 8px 12px; font-weight: 600; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(ink.name(), theme.scheme.onSurfaceVariant.name()),
        parent, "text");
}

QPlainTextEdit* linkField(QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* field = new QPlainTextEdit(parent);
    // The left padding makes room for the icon placed below: it starts at 10 and is 20 wide, so it
    // ends at 30 and the text begins 6 px after it. Change the icon's size or position together
    // with this padding.
    field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; "
                       "padding: 8px 8px 8px 36px; background: %2; color: %3; }")
            .arg(scheme.outline.name(), scheme.surface.name(), scheme.onSurface.name()));
    auto* linkGlyph = new IconLabel(Icons::link, 20, field);
    linkGlyph->setObjectName(QStringLiteral("link_field_icon"));
    linkGlyph->setColor(scheme.onSurfaceVariant);
    // The icon lies on top of the field, so without this a click on it would not reach the field
    // underneath.
    linkGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkGlyph->move(10, 10);
    return field;
}

QPushButton* tonalButton(const QString& text, char32_t icon, QWidget* parent)
{
    // The shared tonal kind's colours, hover, press and disabled look; only the size is the
    // sharing dialogs' own.
    return styled(text, icon, currentTheme().scheme.onSecondary,
        QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 8px 16px;"
                       " font-weight: 600; }"),
        parent, "tonal");
}

void paintDialogGround(QWidget* dialog, int radius)
{
    paintRoundedDialogGround(dialog, radius);
}

QCheckBox* checkBox(const QString& text, bool checked, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QCheckBox(text, parent);
    // Set before the box is returned, so a handler the caller connects afterwards does not run for
    // the initial state.
    box->setChecked(checked);
    // As wide as its box and label: a press only toggles there, so a row stretched wider would
    // have a dead middle.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; spacing: 8px; }").arg(scheme.onSurface.name()));
    return box;
}

QWidget* roundBadge(char32_t icon, const QColor& color, int diameter, int iconSize, QWidget* parent)
{
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("roundBadge"));
    badge->setFixedSize(diameter, diameter);
    // Makes a plain widget paint the background its style sheet gives it. The sheet below selects
    // by object name, so the disc is not repeated behind the icon label inside.
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->setStyleSheet(QStringLiteral("#roundBadge { background: %1; border-radius: %2px; }")
                             .arg(tinted(color, 0.12))
                             .arg(diameter / 2));
    auto* layout = new QVBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(icon, iconSize, badge);
    // The 0.12 must match the one in the background above: the icon's colour is chosen for
    // legibility on exactly that tint.
    glyph->setColor(currentTheme().readableInkOnTint(color, 0.12));
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    return badge;
}

QWidget* noticeBox(const QColor& tint, char32_t icon, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("noticeBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#noticeBox { background: %1; border-radius: 10px; }")
                           .arg(tinted(tint, 0.1)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* glyph = new IconLabel(icon, 18, box);
    glyph->setColor(currentTheme().readableInkOnTint(tint, 0.1));
    row->addWidget(glyph, 0, Qt::AlignTop);
    // The stretch of 1 gives the text all the width the icon leaves, and the label wraps within
    // it. The box can therefore need more height when it gets narrower.
    row->addWidget(label(text, currentTheme().scheme.onSurface, 12, 400, box), 1);
    return box;
}

QWidget* tintedBox(const QColor& tint, char32_t icon, const QString& title,
    const QString& description, QWidget* action, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tintedBox"));
    // The same tint serves twice, at 10 % for the ground and at 35 % for the border. Both are
    // written with HexArgb because the plain colour name would leave the alpha out and paint them
    // solid.
    QColor ground = tint;
    ground.setAlphaF(0.1);
    QColor edge = tint;
    edge.setAlphaF(0.35);
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#tintedBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(ground.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* glyph = new IconLabel(icon, 22, box);
    glyph->setColor(currentTheme().readableInkOnTint(tint, 0.1));
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(label(title, scheme.onSurface, 15, 700, box), 1);
    column->addLayout(row);
    if (!description.isEmpty())
        column->addWidget(label(description, scheme.onSurfaceVariant, 13, 400, box));
    // The box takes over the action as its child and deletes it along with itself. A null action,
    // like an empty description above, simply leaves its row out.
    if (action) {
        action->setParent(box);
        column->addWidget(action);
    }
    return box;
}

QWidget* dialogHeader(
    char32_t icon, const QString& title, std::function<void()> onClose, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* header = new QWidget(parent);
    // Its top corners follow the dialog's rounded ground.
    header->setObjectName(QStringLiteral("dialogHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(QStringLiteral("#dialogHeader { background: %1; "
                                         "border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }")
                              .arg(scheme.surfaceContainerHighest.name()));
    auto* row = new QHBoxLayout(header);
    // The right margin is narrower than the left because the close button brings its own padding
    // around its icon.
    row->setContentsMargins(20, 10, 8, 10);
    row->setSpacing(10);
    auto* glyph = new IconLabel(icon, 22, header);
    // The tertiary colour is not used as it stands but adjusted against the bar's own ground; if
    // that ground changes, the list passed here has to change with it.
    glyph->setColor(Tones::readableOn(scheme.tertiary, { scheme.surfaceContainerHighest }));
    row->addWidget(glyph);
    row->addWidget(label(title, scheme.onSurface, 18, 700, header), 1);
    auto* close = new QToolButton(header);
    close->setIcon(glyphIcon(Icons::close, scheme.onSurface, 22));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip(text("general.close"));
    close->setAccessibleName(text("general.close"));
    // With the header as context the connection ends when the header is destroyed. The callback is
    // connected directly, with no test for an empty one, so pass a function that can be called.
    QObject::connect(close, &QToolButton::clicked, header, std::move(onClose));
    row->addWidget(close);
    return header;
}

} // namespace velmora::SharingParts
