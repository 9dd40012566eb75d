/*
 * Shows one library entry as a scrolling page with a fixed action bar under it. The constructor
 * builds what the entry alone provides: picture, header and buttons. The body follows the watched
 * content sheet: rebuild picks loading, none or sheet, and showBody replaces the body's widgets
 * and asks for a new layout. Heights are computed by hand, so the size hint, resizeEvent and the
 * column's margins have to agree. The static show method chooses between a bottom sheet on phones
 * and a dialog elsewhere, and sets the height limit before presenting.
 */
#include "presentation/screens/library/library_entry_sheet.h"

#include "core/analytics/analytics_service.h"
#include "core/network/error_text.h"
#include "core/text.h"
#include "data/services/content/content_sheet_service.h"
#include "data/services/content/default_entry_text.h"
#include "presentation/helpers/library_open.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/library/sheet_labels.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

namespace Icons {
// Code points of glyphs: kabaddi stands before the contact level, cake before the audience,
// saveAlt on the save button.
constexpr char32_t kabaddi = 0xEA34;
constexpr char32_t cake = 0xE7E9;
constexpr char32_t saveAlt = 0xE171;
} // namespace Icons

// Shared by the header, the body, the action bar and the width of the skeleton bars, so that their
// edges line up.
constexpr int sheetSidePadding = 20;
constexpr int actionBarShadow = 8;

// The shadow the raised action bar casts upward over the scrolled content; lets the pointer
// through.
class ActionBarShadow final : public QWidget {
public:
    explicit ActionBarShadow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Runs from the bottom edge, where the strip meets the action bar, up to full transparency
        // at the top.
        QLinearGradient shadow(0, height(), 0, 0);
        shadow.setColorAt(0, QColor(0, 0, 0, 28));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), shadow);
    }
};

// Text of white space alone counts as empty; sections and notes are left out by this test.
bool blank(const QString& text)
{
    return trimText(text).isEmpty();
}

// Plain text keeps markup characters in the content as written, and the HexArgb name carries the
// colour's alpha into the style sheet.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name(QColor::HexArgb)));
    return label;
}

// Small chips that wrap onto further lines; an optional icon before each label.
class ChipWrap : public QWidget {
public:
    struct Chip {
        QString label;
        // Zero means no icon, and then no room is kept for one.
        char32_t icon = 0;
    };
    ChipWrap(std::vector<Chip> chips, QWidget* parent)
        : QWidget(parent)
        , m_chips(std::move(chips))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        // The policy flag agrees with hasHeightForWidth below, so a layout asks for the height at
        // its real width and the row grows when chips wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Boxes are laid out top to bottom with equal heights, so the last one is the lowest.
        // Rounding up keeps a fractional last row from being cut.
        const auto boxes = layoutFor(width);
        return boxes.empty() ? 0 : static_cast<int>(std::ceil(boxes.back().bottom()));
    }
    // 320 is only a nominal width for the hint; the height in a layout comes from heightForWidth.
    QSize sizeHint() const override { return { 320, heightForWidth(320) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        // The same layoutFor call that gave the height also places the boxes, so what is painted
        // fits what was measured, as long as both use the widget's font.
        const auto boxes = layoutFor(width());
        painter.setFont(font());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QRectF box = boxes[i];
            painter.setPen(QPen(theme.scheme.outlineVariant, 1));
            painter.setBrush(theme.scheme.surfaceContainer);
            // A 1 pixel pen is centred on its path; the half pixel inset puts the outline on whole
            // pixels and keeps it inside the box.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            double left = box.left() + 10;
            if (m_chips[i].icon) {
                paintIcon(painter, QRectF(left, box.top() + (box.height() - 16) / 2, 16, 16),
                    m_chips[i].icon, browserMutedColor(), 16);
                // The 16 pixel glyph and a gap of 4, matching the 20 that layoutFor adds for an
                // icon.
                left += 20;
            }
            painter.setPen(theme.scheme.onSurface);
            painter.drawText(QRectF(left, box.top(), box.right() - 10 - left, box.height()),
                Qt::AlignLeft | Qt::AlignVCenter, m_chips[i].label);
        }
    }

private:
    // Fills rows from the left and starts a new one when the next chip would not fit. At width
    // 320, chips of 150, 150 and 100 go to x 0 and 156 (ending at 306); the third would start at
    // 312 and end at 412, so it moves to x 0 one row down.
    std::vector<QRectF> layoutFor(int width) const
    {
        const QFontMetricsF metrics(font());
        std::vector<QRectF> out;
        double x = 0;
        double y = 0;
        const double height = metrics.height() + 12;
        for (const Chip& chip : m_chips) {
            // Text, 10 pixels of padding on each side, 20 for an icon and 1 spare pixel: a 60
            // pixel label with an icon takes 101. A chip longer than the row is held to the row's
            // width.
            const double w = std::min<double>(
                width, metrics.horizontalAdvance(chip.label) + 20 + (chip.icon ? 20 : 0) + 1);
            if (x > 0 && x + w > width) {
                x = 0;
                y += height + 6;
            }
            out.emplace_back(x, y, w, height);
            x += w + 6;
        }
        return out;
    }

    std::vector<Chip> m_chips;
};

} // namespace

// Builds everything that does not wait for loaded content. The body column stays empty until the
// first rebuild at the end.
LibraryEntrySheet::LibraryEntrySheet(state::ProviderContainer& container,
    routing::AppRouter* router, DefaultEntry entry, QWidget* parent)
    : HolderWidget(container, parent)
    , m_entry(std::move(entry))
    , m_router(router)
    , m_scroll(new QScrollArea)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("libraryEntrySheet"));
    const QColor surface = sheetSurface();
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bottom margin of 16 is added again by hand in contentHeightFor; change both together.
    m_column->setContentsMargins(0, 0, 0, 16);
    m_column->setSpacing(0);
    m_scroll->setWidget(m_content);
    leaveScrollUnpainted(m_scroll);
    m_fade = new EdgeFadeScrollHint(m_scroll, { .color = surface, .depth = 24 }, this);

    // The field picture on its dark backdrop.
    m_picture = new QWidget(m_content);
    m_picture->setObjectName(QStringLiteral("entryPicture"));
    // Auto fill paints with the palette's Window colour, which is why the backdrop is set there.
    m_picture->setAutoFillBackground(true);
    QPalette dark = m_picture->palette();
    dark.setColor(QPalette::Window, browserThumbnailBackground());
    m_picture->setPalette(dark);
    // The sheet's top corners are rounded: the picture under them is cut to them.
    RoundedClip::apply(m_picture, 16, std::nullopt, RoundedClip::Corners::top);
    auto* pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(
        new DefaultEntryThumbnail(container, m_entry.id, m_entry.activityId, m_picture));
    m_column->addWidget(m_picture);
    // Appends itself to m_column, so the place of this call puts the header between the picture
    // and the body.
    buildHeader();
    m_bodyHost = new QWidget(m_content);
    m_bodyColumn = new QVBoxLayout(m_bodyHost);
    m_bodyColumn->setContentsMargins(sheetSidePadding, 4, sheetSidePadding, 0);
    m_bodyColumn->setSpacing(14);
    m_column->addWidget(m_bodyHost);
    // Takes up spare height when the content is shorter than the view. Its layout item has no
    // widget, so contentHeightFor passes over it.
    m_column->addStretch(1);

    // The action bar below the scroll area: a strip raised over it.
    m_actions = new QWidget(this);
    // The bar is a child of the sheet and in no layout: resizeEvent gives it and its shadow their
    // places.
    m_actions->setObjectName(QStringLiteral("entryActions"));
    m_actionsShadow = new ActionBarShadow(this);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(sheetSidePadding, 10, sheetSidePadding, 12);
    actions->setSpacing(6);
    const AppTheme& theme = currentTheme();
    // Light primaries (Nordic Cool's sky blue) take dark text, and the text button's label is
    // the primary darkened until it reads on the sheet.
    const QColor onOpen = Tones::onColor(theme.scheme.primary);
    const QColor saveColor = Tones::onContainer(theme.scheme.primary, surface);
    m_open = new QPushButton(browserText("library.ui.open"), m_actions);
    m_open->setObjectName(QStringLiteral("openOnField"));
    m_open->setIcon(glyphIcon(ShellIcons::playArrow, onOpen, 20));
    m_open->setMinimumHeight(40);
    m_open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 20px; font-weight: 600; }")
                              .arg(theme.scheme.primary.name(), onOpen.name()));
    m_save = new QPushButton(browserText("library.ui.saveToPlaybook"), m_actions);
    m_save->setObjectName(QStringLiteral("saveToPlaybook"));
    m_save->setIcon(glyphIcon(Icons::saveAlt, saveColor, 18));
    m_save->setFlat(true);
    m_save->setMinimumHeight(36);
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                       " font-weight: 600; }")
            .arg(saveColor.name()));
    actions->addWidget(m_open);
    actions->addWidget(m_save);
    // Turns null when the sheet is deleted, which the click handlers test before using it.
    const QPointer<LibraryEntrySheet> self(this);
    // A failure to open or copy the entry is told over the window the sheet was in.
    const auto reportFailure = [](AppSnack snack, const char* key) {
        // The continuation owns its snack, so a failure that arrives after the sheet has gone can
        // still be told.
        return [snack, key](const Task<void>& done) mutable {
            if (const std::exception_ptr error = done.error())
                snack.show(
                    AppSnackKind::error, browserText(key, { { "error", userErrorText(error) } }));
        };
    };
    QObject::connect(m_open, &QPushButton::clicked, this, [self, reportFailure] {
        // Without a router neither button does anything.
        if (!self || !self->m_router)
            return;
        openDefaultEntry(*self->m_router, self->m_entry, LibrarySurface::library)
            .then(reportFailure(AppSnack::of(self), "strategies.errorLoadingData"));
    });
    QObject::connect(m_save, &QPushButton::clicked, this, [self, reportFailure] {
        if (!self || !self->m_router)
            return;
        // The sheet is handed over as a QPointer, so the running copy can notice that it was
        // closed.
        saveDefaultEntry(*self->m_router, QPointer<QWidget>(self.data()), self->m_entry)
            .then(reportFailure(AppSnack::of(self), "strategies.failedToCreate"));
    });
    // The first build comes last: showBody fills m_bodyColumn and the size hint measures
    // m_actions, so both must exist by now.
    rebuildNow();
}

// The one source of the sheet's colour, used for the painted ground, the edge fade and the colours
// chosen to read on it. A theme whose high container colour is invalid gets the plain surface.
QColor LibraryEntrySheet::sheetSurface()
{
    const AppTheme& theme = currentTheme();
    return theme.scheme.surfaceContainerHigh.isValid() ? theme.scheme.surfaceContainerHigh
                                                       : theme.scheme.surface;
}

Task<void> LibraryEntrySheet::show(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter* router, DefaultEntry entry)
{
    // Reads the entry before it is moved into the sheet below. The view is counted even when no
    // navigator is found and nothing opens.
    track(QStringLiteral("library_item_viewed"),
        nlohmann::ordered_json { { "kind", enumName(entry.kind).toStdString() },
            { "activity", entry.activityId.toStdString() } });
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        co_return;
    auto* sheet = new LibraryEntrySheet(container, router, std::move(entry));
    const LayoutInfo layout = LayoutInfo::of(context);
    if (layout.isPhone()) {
        // On a phone the sheet takes at most 92 percent of the navigator's height: 736 of 800.
        sheet->setMaxHeight(static_cast<int>(navigator->height() * 0.92));
        co_await showAppSheet(context, sheet, sheetSurface());
        co_return;
    }
    // A dialog leaves at least 48 pixels of the navigator's height free: with 600 it gets at most
    // 552, or maxDialogHeight if that is smaller.
    sheet->setMaxHeight(std::min(maxDialogHeight, navigator->height() - 48));
    co_await navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("libraryEntry"), sheet, true);
}

void LibraryEntrySheet::setMaxHeight(int height)
{
    // The floor of 200 holds in very low windows: a navigator 150 high would give a dialog 102,
    // which becomes 200.
    m_maxHeight = std::max(200, height);
    updateGeometry();
}

// Uses only the entry itself, so name, description and tags are there while the sheet's text is
// still loading. It is built once and not touched by showBody.
void LibraryEntrySheet::buildHeader()
{
    const AppTheme& theme = currentTheme();
    auto* header = new QWidget(m_content);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(sheetSidePadding, 16, sheetSidePadding, 8);
    column->setSpacing(6);
    auto* name = textLabel(DefaultEntryText::displayName(m_entry), theme.texts.titleLarge.font(),
        theme.scheme.onSurface, header);
    name->setObjectName(QStringLiteral("entryName"));
    column->addWidget(name);
    if (const auto description = DefaultEntryText::description(m_entry)) {
        auto* text
            = textLabel(*description, theme.texts.bodyMedium.font(), browserMutedColor(), header);
        text->setObjectName(QStringLiteral("entryDescription"));
        column->addWidget(text);
    }
    std::vector<ChipWrap::Chip> tags;
    for (const QString& tag : m_entry.tags) {
        const QString label = SheetLabels::facetLabel(tag);
        // A label equal to its tag is taken as no label, so the raw tag is not shown.
        if (label == tag)
            continue;
        // Kept next to the chips because ChipWrap paints its text and has no labels to read it
        // from.
        m_tagLabels.append(label);
        tags.push_back({ label });
    }
    if (!tags.empty()) {
        auto* chips = new ChipWrap(std::move(tags), header);
        chips->setFont(theme.texts.labelSmall.font());
        column->addSpacing(4);
        column->addWidget(chips);
    }
    m_column->addWidget(header);
}

void LibraryEntrySheet::rebuild()
{
    // Watched once: the holder is disposed when unwatched.
    if (!m_watching) {
        m_watching = true;
        watch(contentSheetProvider(m_entry.id));
    }
    // Read afresh on each run, while the watch above is taken only on the first.
    const auto value = container().read(contentSheetProvider(m_entry.id));
    // Placeholders appear only when there is nothing at all yet; a reload that still holds a value
    // keeps showing that value.
    if (value.isLoading() && !value.hasValue() && !value.hasError()) {
        showBody(Body::loading, nullptr);
        return;
    }
    // A local copy, so the pointer given to showBody stays valid for the whole call. An error
    // without a value and a value holding no sheet both end as nullopt and show no body.
    const std::optional<ContentSheet> sheet = value.hasValue() ? *value.value() : std::nullopt;
    if (!sheet) {
        showBody(Body::none, nullptr);
        return;
    }
    showBody(Body::sheet, &*sheet);
}

// takeAt hands over the layout item but not its widget, so the two are disposed of separately.
void LibraryEntrySheet::clearBody()
{
    while (QLayoutItem* item = m_bodyColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop; hiding at once keeps the old body from showing
            // beside the new one until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These lists mirror the body and are emptied with it. m_tagLabels belongs to the header and
    // stays.
    m_factLabels.clear();
    m_factIcons.clear();
    m_sectionTitles.clear();
    m_variantLines.clear();
    m_setupChips.clear();
}

// The pointer is null for loading and none, and points to a ContentSheet for the sheet body. It is
// used only during the call.
void LibraryEntrySheet::showBody(Body body, const void* shown)
{
    // Loading and none look the same each time and need no second build. A sheet is always
    // rebuilt, as its content may have changed. m_bodyBuilt lets the first call through whatever
    // m_body holds.
    if (m_bodyBuilt && body == m_body && body != Body::sheet)
        return;
    m_bodyBuilt = true;
    m_body = body;
    clearBody();
    const AppTheme& theme = currentTheme();
    if (body == Body::loading) {
        // Four placeholder bars.
        for (const double fraction : { 0.4, 0.9, 0.8, 0.6 }) {
            auto* bar = new QWidget(m_bodyHost);
            bar->setObjectName(QStringLiteral("skeletonBar"));
            bar->setFixedHeight(14);
            // Stored on the bar so that fitSkeletonBars can work out its width again at each
            // resize.
            bar->setProperty("fraction", fraction);
            bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                   .arg(theme.scheme.surfaceContainerHighest.name()));
            bar->setAttribute(Qt::WA_StyledBackground);
            m_bodyColumn->addWidget(bar, 0, Qt::AlignLeft);
        }
        fitSkeletonBars();
        refit();
        return;
    }
    // Nothing is added: the sheet shows just the picture, the header and the buttons.
    if (body == Body::none) {
        refit();
        return;
    }
    const ContentSheet& sheet = *static_cast<const ContentSheet*>(shown);
    const SheetFacts& facts = sheet.facts;
    const SheetText& text = sheet.text;

    // The facts row.
    std::vector<ChipWrap::Chip> pills;
    // Label and icon are recorded in step, so entry i of m_factLabels belongs to entry i of
    // m_factIcons.
    const auto fact = [&](const QString& label, char32_t icon) {
        m_factLabels.append(label);
        m_factIcons.push_back(icon);
        pills.push_back({ label, icon });
    };
    // Players, contact level and audience are added for every sheet; space and duration only when
    // they have a value.
    fact(SheetLabels::playersLabel(facts.players), outlined(ShellIcons::groups));
    if (const auto space = SheetLabels::spaceLabel(facts.space))
        fact(*space, ShellIcons::straighten);
    if (facts.durationMin)
        fact(SheetLabels::durationLabel(*facts.durationMin), outlined(ShellIcons::timer));
    fact(SheetLabels::contactLevelLabel(facts.contactLevel), Icons::kabaddi);
    fact(SheetLabels::audienceLabel(facts.audience, text.audienceLevel), outlined(Icons::cake));
    // Empties pills, which the fact lambda refers to, so facts have to be added before this line.
    auto* factsRow = new ChipWrap(std::move(pills), m_bodyHost);
    factsRow->setObjectName(QStringLiteral("factsRow"));
    factsRow->setFont(theme.texts.labelMedium.font());
    m_bodyColumn->addWidget(factsRow);
    for (const QString& note : { text.playersNote, text.spaceNote }) {
        if (!blank(note))
            m_bodyColumn->addWidget(
                textLabel(note, theme.texts.bodySmall.font(), browserMutedColor(), m_bodyHost));
    }

    // A blank body drops the whole section, title, chips and note included, so callers pass their
    // texts without testing them first.
    const auto section = [&](const char* titleKey, const QString& body,
                             std::vector<ChipWrap::Chip> chips = {}, QString note = {}) {
        if (blank(body))
            return;
        auto* box = new QWidget(m_bodyHost);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        const QString title = browserText(titleKey);
        m_sectionTitles.append(title);
        QFont titleFont = theme.texts.titleSmall.font();
        titleFont.setBold(true);
        column->addWidget(textLabel(
            title, titleFont, SchemeAccentX::accentOn(theme.scheme, sheetSurface()), box));
        column->addWidget(
            textLabel(body, theme.texts.bodyMedium.font(), theme.scheme.onSurface, box));
        if (!chips.empty()) {
            auto* wrap = new ChipWrap(std::move(chips), box);
            wrap->setFont(theme.texts.labelSmall.font());
            column->addSpacing(4);
            column->addWidget(wrap);
        }
        if (!blank(note))
            column->addWidget(
                textLabel(note, theme.texts.bodySmall.font(), browserMutedColor(), box));
        m_bodyColumn->addWidget(box);
    };

    section("library.sections.objective", text.objective);
    std::vector<ChipWrap::Chip> setupChips;
    for (const EquipmentId item : facts.equipment) {
        const QString label = SheetLabels::equipmentLabel(item);
        // Items without a label get no chip.
        if (!label.isEmpty())
            setupChips.push_back({ label });
    }
    for (const SocialRole role : facts.roles) {
        const QString label = SheetLabels::socialRoleLabel(role);
        if (!label.isEmpty())
            setupChips.push_back({ label });
    }
    // The same test that section makes, so the recorded chips are the ones shown. It has to run
    // before setupChips is moved away in the call below.
    if (!blank(text.setup)) {
        for (const ChipWrap::Chip& chip : setupChips)
            m_setupChips.append(chip.label);
    }
    section("library.sections.setup", text.setup, std::move(setupChips));
    section("library.sections.procedure", text.procedure);
    section("library.sections.attackers", text.instructionsAttack);
    section("library.sections.defenders", text.instructionsDefense);

    const std::vector<SheetVariant> variants = sheet.variants();
    // Built by hand because section takes a single text, while this one holds a line per variant
    // under group names.
    if (!variants.empty()) {
        auto* box = new QWidget(m_bodyHost);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        const QString title = browserText("library.sections.variants");
        m_sectionTitles.append(title);
        QFont titleFont = theme.texts.titleSmall.font();
        titleFont.setBold(true);
        column->addWidget(textLabel(
            title, titleFont, SchemeAccentX::accentOn(theme.scheme, sheetSurface()), box));
        // Adds the variants whose harder value equals the one asked for; nullopt equals only
        // nullopt. The group name is added at the first match, so an empty group leaves no
        // heading. Variants A (harder), B (unset) and C (easier) come out as the easier heading
        // with C, the harder heading with A, then B without a heading.
        const auto group = [&](std::optional<bool> harder, const char* groupKey) {
            bool titled = false;
            for (const SheetVariant& variant : variants) {
                if (variant.harder != harder)
                    continue;
                if (groupKey && !titled) {
                    titled = true;
                    const QString name = browserText(groupKey);
                    m_variantLines.append(name);
                    QFont groupFont = theme.texts.labelLarge.font();
                    groupFont.setBold(true);
                    column->addWidget(textLabel(name, groupFont, theme.scheme.onSurface, box));
                }
                const QString kind = SheetLabels::variantKindLabel(variant.kind);
                const QString line
                    = kind.isEmpty() ? variant.text : kind + QStringLiteral(" · ") + variant.text;
                m_variantLines.append(line);
                auto* label = new QLabel(box);
                label->setWordWrap(true);
                label->setTextFormat(Qt::RichText);
                label->setFont(theme.texts.bodyMedium.font());
                // Rich text only serves to mute the kind. Both parts are escaped, so a "<" in the
                // content shows as itself, and the three values go in with one arg call, so a "%1"
                // inside a variant's text is not replaced.
                label->setText(kind.isEmpty()
                        ? variant.text.toHtmlEscaped()
                        : QStringLiteral("<span style=\"color:%1\">%2 · </span>%3")
                              .arg(browserMutedColor().name(), kind.toHtmlEscaped(),
                                  variant.text.toHtmlEscaped()));
                column->addWidget(label);
            }
        };
        group(false, "library.sections.easier");
        group(true, "library.sections.harder");
        group(std::nullopt, nullptr);
        m_bodyColumn->addWidget(box);
    }
    section("library.sections.success", text.successCriteria);
    section("library.sections.learning", text.learningPoints);
    // The empty braces stand for no chips and only serve to reach the note argument. A note whose
    // rule text is blank is not shown.
    section("library.sections.rules", text.ruleReferenceBody, {}, text.ruleReferenceNote);
    refit();
}

// The height the sheet would need to show everything without scrolling at this width.
int LibraryEntrySheet::contentHeightFor(int width) const
{
    // Two thirds of the width, capped at 260: 240 at width 360, and 260 from 390 on. resizeEvent
    // uses the same formula for the real picture, so the two must change together.
    const int picture = static_cast<int>(std::min(260.0, width * 4.0 / 6.0));
    int rest = 0;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* widget = m_column->itemAt(i)->widget();
        // Skips the stretch, which has no widget, and the picture, which is counted above.
        if (!widget || widget == m_picture)
            continue;
        rest += widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                            : widget->sizeHint().height();
    }
    // The 16 is the column's bottom margin, and the action bar lies outside the scrolled content.
    // With a picture of 260, 300 for the rest and a bar of 98 the result is 674.
    return picture + rest + 16 + m_actions->sizeHint().height();
}

QSize LibraryEntrySheet::sizeHint() const
{
    const int width = maxDialogWidth;
    // Content above the limit is not cut off: the sheet stops growing and the scroll area takes
    // over.
    return { width, std::min(m_maxHeight, contentHeightFor(width)) };
}

void LibraryEntrySheet::refit()
{
    // The body's height changes with its content, so the cached hints of the sheet and the
    // scrolled widget are dropped before the navigator measures again. Outside a navigator, as
    // during construction, only these two are told.
    updateGeometry();
    m_content->updateGeometry();
    // The navigator sizes its modal routes from their size hints when it lays them out.
    if (routing::Navigator* navigator = navigatorOf(this))
        navigator->refit();
}

// Places the parts by hand. With a height of 600 and a bar of 98, the bar starts at 502, m_fade
// gets the 502 pixels above it and the shadow covers the last 8 of those, from 494.
void LibraryEntrySheet::resizeEvent(QResizeEvent*)
{
    const int actions = m_actions->sizeHint().height();
    m_actions->setGeometry(0, height() - actions, width(), actions);
    m_fade->setGeometry(0, 0, width(), height() - actions);
    m_actionsShadow->setGeometry(0, height() - actions - actionBarShadow, width(), actionBarShadow);
    // The shadow overlaps the scrolled content and has to lie on top of it to be seen.
    m_actionsShadow->raise();
    m_picture->setFixedHeight(static_cast<int>(std::min(260.0, width() * 4.0 / 6.0)));
    fitSkeletonBars();
}

void LibraryEntrySheet::fitSkeletonBars()
{
    // Fractions of the room between the sheet's side paddings, whatever the sheet's width.
    const int across = testAttribute(Qt::WA_Resized) ? width() : maxDialogWidth;
    // Until the sheet gets a size, width() is only Qt's default, so the dialog width stands in. At
    // width 400 the room is 360, and the bars become 144, 324, 288 and 216 wide.
    const int room = std::max(0, across - 2 * sheetSidePadding);
    // Finds no bars under a body built without them, so resizeEvent can call this in any state.
    for (QWidget* bar : m_bodyHost->findChildren<QWidget*>(
             QStringLiteral("skeletonBar"), Qt::FindDirectChildrenOnly))
        bar->setFixedWidth(static_cast<int>(room * bar->property("fraction").toDouble()));
}

void LibraryEntrySheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radius equals the one the picture is clipped to, so the ground and the picture share the
    // same top corners.
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(shape, sheetSurface());
}

} // namespace velmora
