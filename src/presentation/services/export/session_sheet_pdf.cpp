/*
 * Lays a session sheet out as a vertical flow of undivided pieces and paints them into an A4 PDF.
 * Fonts are registered first, because the styles and all measured texts depend on them. The layout
 * then measures each piece against the PDF device and stores its height with a closure that paints
 * it later. Pages are filled from those heights, and painting starts once the page count is known,
 * since the footers print it. Fonts, writer and layout must therefore stay alive until the last
 * page is painted.
 */
#include "presentation/services/export/session_sheet_pdf.h"

#include "presentation/painting/qr_code.h"

#include "core/platform_errors.h"
#include "core/text.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velmora {
namespace {

const QColor kInk(0x1A, 0x1A, 0x2E);
const QColor kMuted(0x6B, 0x6B, 0x7B);
const QColor kRule(0xD9, 0xD9, 0xE0);

// The width between the side margins, in points like the other measures here.
constexpr double kColumn
    = SessionSheetPage::width - SessionSheetPage::marginLeft - SessionSheetPage::marginRight;
constexpr double kNumberCell = 22;
constexpr double kThumbWidth = 96;
constexpr double kThumbHeight = 64;
constexpr double kThumbGap = 12;
// Where a step's text column starts, counted from the left margin. Free steps and notes use it
// too, so the texts line up even where no thumbnail is drawn.
constexpr double kTextIndent = kNumberCell + kThumbWidth + kThumbGap; // 130
constexpr double kLinkWidth = 72;
// Centred in the 72 point link column, which leaves 8 points on each side; the caption below uses
// the full 72.
constexpr double kQrSide = 56;
constexpr double kFooterGap = 12;
constexpr double kMarkHeight = 12;
// The longest piece of a note line, in QChars, that is set as one element.
constexpr int kChunk = 600;
// A space is accepted as a cut only beyond this offset, so a chunk that ends at a space holds at
// least 482 characters.
constexpr int kChunkSpaceFrom = 480;

// Registers the sheet's three font files while it is written; the family they share.
class SheetFonts {
public:
    // Empty data is treated like data Qt refuses. The family name comes from the first file that
    // reports one, and the other files are reached through the weight asked of that family, so the
    // three must belong together.
    explicit SheetFonts(const SessionSheetFonts& fonts)
    {
        for (const QByteArray* data : { &fonts.regular, &fonts.semiBold, &fonts.bold }) {
            const int id = data->isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(*data);
            if (id < 0)
                throw FormatError(QStringLiteral("The sheet's font could not be read"));
            m_ids.push_back(id);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (m_family.isEmpty() && !families.isEmpty())
                m_family = families.front();
        }
    }
    ~SheetFonts()
    {
        // Application fonts are registered for the whole process, so they are given back here.
        // This object has to outlive the painting that uses its fonts.
        for (int id : m_ids)
            QFontDatabase::removeApplicationFont(id);
    }
    // A copy would remove the same font ids a second time.
    SheetFonts(const SheetFonts&) = delete;
    SheetFonts& operator=(const SheetFonts&) = delete;

    QFont font(double points, QFont::Weight weight) const
    {
        QFont font(m_family);
        font.setPointSizeF(points);
        font.setWeight(weight);
        font.setKerning(true);
        // Without shaping (Latin text needs none) the glyphs are the font's plain ones: a
        // contextual alternate (the raised colon between digits) has no character of its own,
        // and a copy or a text extractor would read "10 40" for the printed "10:40".
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

private:
    std::vector<int> m_ids;
    QString m_family;
};

struct Style {
    QFont font;
    QColor colour;
    // Space between two lines of one text; none is added after the last line.
    double lineExtra = 0;
    int maxLines = 0; // 0: any
    Qt::Alignment align = Qt::AlignLeft;
};

struct Styles {
    Style kicker, title, blockTitle, strong, small, paragraph, caption, footer;

    explicit Styles(const SheetFonts& fonts)
    {
        QFont spaced = fonts.font(9, QFont::DemiBold);
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        kicker = { spaced, kMuted };
        title = { fonts.font(22, QFont::Bold), kInk };
        blockTitle = { fonts.font(12, QFont::DemiBold), kInk };
        strong = { fonts.font(10.5, QFont::DemiBold), kInk };
        small = { fonts.font(9, QFont::Normal), kMuted };
        paragraph = { fonts.font(10.5, QFont::Normal), kInk, 2 };
        // The last three values are no extra line space, at most two lines and centred text, to
        // suit the narrow column under the code.
        caption = { fonts.font(7, QFont::Normal), kMuted, 0, 2, Qt::AlignHCenter };
        footer = { fonts.font(8, QFont::Normal), kMuted };
    }
};

// A piece of text broken into lines for one width; `href` makes every line a link.
class Text {
public:
    // The text is broken and measured for the device it is later painted on, so the heights used
    // to fill pages agree with the print.
    Text(const QString& text, const Style& style, double width, QPaintDevice* device,
        const QString& href = {})
        : m_layout(std::make_shared<QTextLayout>(text, style.font, device))
        , m_style(style)
        , m_width(width)
    {
        QTextOption option(style.align);
        // A word longer than the width is broken inside instead of running out of its column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        if (!href.isEmpty() && !text.isEmpty()) {
            QTextCharFormat anchor;
            anchor.setAnchor(true);
            anchor.setAnchorHref(href);
            m_layout->setFormats({ QTextLayout::FormatRange { 0, int(text.size()), anchor } });
        }
        m_layout->beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = m_layout->createLine();
            if (!line.isValid())
                break;
            // The line count already includes the line just created, and a layout cannot take a
            // line back. The surplus line is therefore left without columns and parked far outside
            // the page; height and natural width are not updated for it.
            if (style.maxLines > 0 && m_layout->lineCount() > style.maxLines) {
                line.setNumColumns(0);
                line.setPosition(QPointF(0, -1e6));
                break;
            }
            // The width has to be set before the height and natural width are read, because
            // setting it is what fills the line with text.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            m_natural = std::max(m_natural, line.naturalTextWidth());
            y += line.height() + style.lineExtra;
            // Two lines of 13 with an extra of 2 give y = 30 after the loop step and a height of
            // 28.
            m_height = y - style.lineExtra;
        }
        m_layout->endLayout();
        // With no line at all the text still takes one line's height.
        if (m_layout->lineCount() == 0)
            m_height = QFontMetricsF(style.font, device).height();
    }

    double height() const { return m_height; }
    double naturalWidth() const { return m_natural; }
    double width() const { return m_width; }

    void paint(QPainter& painter, QPointF at) const
    {
        painter.setPen(m_style.colour);
        m_layout->draw(&painter, at);
    }

private:
    // QTextLayout cannot be copied, but Text is captured by value in the paint closures, and
    // std::function needs those to be copyable. Copies share this layout, which is not changed
    // after the constructor.
    std::shared_ptr<QTextLayout> m_layout;
    Style m_style;
    double m_width;
    double m_height = 0;
    double m_natural = 0;
};

// One element of the body's flow: never divided between pages.
struct Element {
    // Must cover all that `paint` draws, because the next element starts directly below it.
    double height = 0;
    // Plain space: it is not painted, and it is dropped when it falls on a page break.
    bool isGap = false;
    // Receives the element's top edge on its page, which is unknown until the pages are filled;
    // empty for a gap.
    std::function<void(QPainter&, double y)> paint;
};

// `y` is the top edge of the rule, not its middle. A filled rectangle gives the exact thickness
// without depending on the pen.
void hline(QPainter& painter, double x, double y, double width, double thickness, QColor colour)
{
    painter.fillRect(QRectF(x, y, width, thickness), colour);
}

QImage imageOf(const QByteArray& png)
{
    // Empty or unreadable bytes leave the image null, which the callers test before they draw.
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

class Layout {
public:
    // Builds the whole flow from top to bottom right here. No element is added afterwards, so
    // pointers into elements() stay valid as long as the layout lives.
    Layout(const SessionSheet& sheet, const SessionSheetLabels& labels, const Styles& styles,
        const QHash<QString, QByteArray>& thumbnails, QPaintDevice* device)
        : m_sheet(sheet)
        , m_labels(labels)
        , m_styles(styles)
        , m_thumbnails(thumbnails)
        , m_device(device)
    {
        header();
        // Without objectives their heading and gaps disappear too, while the programme heading is
        // printed even when there are no blocks.
        if (!sheet.objectives.isEmpty()) {
            gap(18);
            sectionTitle(labels.objectives);
            gap(6);
            for (qsizetype i = 0; i < sheet.objectives.size(); ++i)
                objective(int(i) + 1, sheet.objectives[i]);
        }
        gap(18);
        sectionTitle(labels.programme);
        gap(6);
        for (const SessionSheetBlock& block : sheet.blocks)
            blockElements(block);
        gap(10);
        totalRow();
    }

    const std::vector<Element>& elements() const { return m_elements; }

private:
    Text text(const QString& value, const Style& style, double width = kColumn,
        const QString& href = {}) const
    {
        return Text(value, style, width, m_device, href);
    }
    void add(double height, std::function<void(QPainter&, double)> paint)
    {
        m_elements.push_back({ height, false, std::move(paint) });
    }
    void gap(double height) { m_elements.push_back({ height, true, {} }); }
    // `below` belongs to the element itself, so unlike a gap it stays with the text and counts
    // when the page is filled.
    void addText(const Text& laid, double below = 0)
    {
        add(laid.height() + below, [laid](QPainter& p, double y) {
            laid.paint(p, QPointF(SessionSheetPage::marginLeft, y));
        });
    }
    void sectionTitle(const QString& title) { addText(text(title.toUpper(), m_styles.kicker)); }

    void header()
    {
        addText(text(m_sheet.planTypeLabel.toUpper(), m_styles.kicker));
        gap(4);
        addText(text(m_sheet.title, m_styles.title));
        gap(4);
        addText(text(m_sheet.dateLine, m_styles.small));
        gap(10);
        add(1, [](QPainter& p, double y) {
            hline(p, SessionSheetPage::marginLeft, y, kColumn, 1, kInk);
        });
    }

    void objective(int number, const QString& value)
    {
        addText(
            text(QString::number(number) + QStringLiteral(".  ") + value, m_styles.paragraph), 3);
    }

    // A block whose title and note are blank, which is not simultaneous and has no sides, prints
    // its items alone: no heading, no closing rule, and its minutes are not shown.
    static bool hasHeading(const SessionSheetBlock& block)
    {
        return !trimText(block.title).isEmpty() || !trimText(block.note).isEmpty()
            || block.simultaneous || !block.sides.empty();
    }

    void blockElements(const SessionSheetBlock& block)
    {
        const bool heading = hasHeading(block);
        if (heading)
            blockHeading(block);
        for (const SessionSheetItem& item : block.items)
            itemElements(item);
        // The closing rule pairs with the heading, so a heading without items goes without it.
        if (heading && !block.items.empty()) {
            // The rule takes 1.5 points; the other 6 are space below it that moves with the rule
            // to the next page.
            add(1.5 + 6, [](QPainter& p, double y) {
                hline(p, SessionSheetPage::marginLeft, y, kColumn, 1.5, kInk);
            });
        }
    }

    void blockHeading(const SessionSheetBlock& block)
    {
        gap(14);
        // The title takes what the same-time label and the minutes leave.
        std::optional<Text> same;
        double rest = kColumn;
        if (block.simultaneous) {
            // Laid out twice: first over the full column to learn its natural width, then in a box
            // of that width. The extra point keeps rounding from wrapping the last word.
            same = text(m_labels.atTheSameTime, m_styles.small);
            same = text(m_labels.atTheSameTime, m_styles.small, same->naturalWidth() + 1);
            rest -= same->width() + 8;
        }
        std::optional<Text> minutes;
        if (block.minutes() > 0) {
            const QString value = m_labels.minutes(block.minutes());
            minutes = text(value, m_styles.strong);
            minutes = text(value, m_styles.strong, minutes->naturalWidth() + 1);
            rest -= minutes->width();
        }
        // With a same-time label 80 wide and minutes 40 wide, the title gets the column less 88
        // and 40. The floor of 40 keeps its width positive when the labels leave almost nothing.
        const Text title = text(block.title, m_styles.blockTitle, std::max(rest, 40.0));
        const double rowHeight = std::max(
            { title.height(), same ? same->height() : 0.0, minutes ? minutes->height() : 0.0 });
        add(rowHeight, [title, same, minutes, rowHeight](QPainter& p, double y) {
            double x = SessionSheetPage::marginLeft;
            // The three texts share their bottom edge, so a title that wraps to two lines has the
            // label and the minutes beside its second line.
            title.paint(p, QPointF(x, y + rowHeight - title.height()));
            x += title.width();
            if (same) {
                same->paint(p, QPointF(x, y + rowHeight - same->height()));
                x += same->width() + 8;
            }
            if (minutes)
                minutes->paint(p, QPointF(x, y + rowHeight - minutes->height()));
        });
        // The same blank test as in hasHeading: a note made of spaces adds neither a gap nor a
        // line.
        if (!trimText(block.note).isEmpty()) {
            gap(2);
            addText(text(block.note, m_styles.small));
        }
        if (!block.sides.empty()) {
            gap(6);
            sides(block.sides);
        }
        gap(4);
        add(0.5 + 4, [](QPainter& p, double y) {
            hline(p, SessionSheetPage::marginLeft, y, kColumn, 0.5, kInk);
        });
    }

    // Places the sides from left to right, wrapping like words, and adds them as a single element,
    // so the whole group stays on one page.
    void sides(const std::vector<SessionSheetSide>& sides)
    {
        struct Placed {
            QPointF at;
            QColor colour;
            std::optional<Text> label;
            std::optional<Text> members;
            double labelHeight = 0;
        };
        std::vector<Placed> placed;
        double x = 0;
        double y = 0;
        double lineHeight = 0;
        // Positions are relative to the group's top left corner; the margin and the page position
        // are added when it is painted.
        for (const SessionSheetSide& side : sides) {
            Placed one;
            // The low 32 bits are read as alpha, red, green and blue, so a translucent colour
            // stays translucent.
            one.colour = QColor::fromRgba(QRgb(uint32_t(side.colour)));
            // A side is at most 240 wide: 13 for the swatch and its space, and up to 227 for the
            // text. A shorter label shrinks to its natural width so that the next side can move
            // closer.
            Text label = text(side.label, m_styles.strong, 240 - 13);
            label = text(side.label, m_styles.strong, std::min(label.naturalWidth() + 1, 227.0));
            double width = 13 + label.width();
            double height = std::max(8.0, label.height());
            one.labelHeight = height;
            // The names go under the label with one point between them, and the wider of the two
            // texts sets the side's width.
            if (!side.members.isEmpty()) {
                const QString names = side.members.join(QStringLiteral(", "));
                Text members = text(names, m_styles.small, 240 - 13);
                members = text(names, m_styles.small, std::min(members.naturalWidth() + 1, 227.0));
                width = std::max(width, 13 + members.width());
                height += 1 + members.height();
                one.members = members;
            }
            one.label = label;
            // The test for x > 0 keeps the first side of a row from opening another, empty row.
            if (x > 0 && x + width > kColumn) {
                x = 0;
                y += lineHeight + 6;
                lineHeight = 0;
            }
            one.at = QPointF(x, y);
            placed.push_back(std::move(one));
            x += width + 16;
            // The tallest side so far sets the row's height, from which the next row is placed.
            lineHeight = std::max(lineHeight, height);
        }
        add(y + lineHeight, [placed](QPainter& p, double top) {
            for (const Placed& one : placed) {
                const QPointF at(SessionSheetPage::marginLeft + one.at.x(), top + one.at.y());
                // The half-point outline is centred on the rectangle's edge, so insetting 7.5 by
                // 0.25 fills an 8 point square exactly. It is centred on the label's height, not
                // on the names below.
                const QRectF swatch(
                    at.x() + 0.25, at.y() + (one.labelHeight - 8) / 2 + 0.25, 7.5, 7.5);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(kMuted, 0.5));
                p.setBrush(one.colour);
                p.drawRoundedRect(swatch, 2, 2);
                p.restore();
                one.label->paint(p, QPointF(at.x() + 13, at.y()));
                if (one.members)
                    one.members->paint(p, QPointF(at.x() + 13, at.y() + one.labelHeight + 1));
            }
        });
    }

    // Adds the step's row and then one element per note paragraph, so long notes can run over
    // several pages. The thin rule that ends the step is drawn by whichever element comes last:
    // the row when there are no notes, otherwise the final paragraph.
    void itemElements(const SessionSheetItem& item)
    {
        const bool hasNotes = !item.notes.isEmpty();
        if (item.isFreeStep)
            freeStepRow(item, !hasNotes);
        else
            stepRow(item, !hasNotes);
        if (!hasNotes)
            return;
        std::vector<Text> paragraphs;
        const double width = kColumn - kTextIndent;
        for (const QString& line : item.notes.split(QLatin1Char('\n'))) {
            // An empty note line is kept as an empty paragraph, so the blank lines of the notes
            // keep their height in print.
            if (line.isEmpty()) {
                paragraphs.push_back(text(QString(), m_styles.paragraph, width));
                continue;
            }
            // An element cannot be divided between pages, so a long line is cut into several that
            // can.
            for (const QString& chunk : sessionSheetNoteChunks(line))
                paragraphs.push_back(text(chunk, m_styles.paragraph, width));
        }
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            // The outer spacing goes to the ends only: of three paragraphs the first has 2 points
            // above it, the middle one none, and the last 8 below it, with the rule at its bottom
            // edge. A single paragraph gets both.
            const double above = i == 0 ? 2 : 0;
            const bool last = i + 1 == paragraphs.size();
            const double below = last ? 8 : 0;
            const Text laid = paragraphs[i];
            const double height = above + laid.height() + below;
            add(height, [laid, above, last, height](QPainter& p, double y) {
                laid.paint(p, QPointF(SessionSheetPage::marginLeft + kTextIndent, y + above));
                if (last)
                    hline(p, SessionSheetPage::marginLeft, y + height - 0.5, kColumn, 0.5, kRule);
            });
        }
    }

    void stepRow(const SessionSheetItem& item, bool line)
    {
        const Text number = text(QString::number(item.number), m_styles.strong, kNumberCell);
        const std::optional<SessionSheetLink> link = item.link;
        // A link takes 12 + 72 = 84 points off the text column, for the title and the lines below
        // it alike.
        const double columnWidth = kColumn - kTextIndent - (link ? kThumbGap + kLinkWidth : 0);
        // With a link the title itself is clickable too; an empty address leaves it plain text.
        const Text title
            = text(item.title, m_styles.strong, columnWidth, link ? link->url : QString());
        std::optional<Text> view;
        if (item.viewName)
            view = text(m_labels.view + *item.viewName, m_styles.small, columnWidth);
        const Text meta = text(m_labels.minutes(item.minutes) + QStringLiteral("  ·  ")
                + m_labels.difficulty(item.difficulty),
            m_styles.small, columnWidth);
        const double columnHeight
            = title.height() + (view ? view->height() : 0) + 3 + meta.height();
        std::optional<Text> caption;
        std::optional<QrCode> code;
        double linkHeight = 0;
        if (link) {
            caption = text(m_labels.linkCaption(link->expiresAt), m_styles.caption, kLinkWidth);
            code = QrCode::encode(link->url, QrCode::Level::medium);
            linkHeight = kQrSide + 3 + caption->height();
        }
        // The tallest of the four columns decides. With short texts and no link that is the 64
        // point thumbnail, which makes a row of 8 + 64 + 8 = 80.
        const double content
            = std::max({ number.height(), kThumbHeight, columnHeight, linkHeight });
        const double height = 8 + content + 8;
        // Stays empty when the step has no play, the play has no picture or its bytes do not
        // decode; the cell is then filled with grey.
        std::optional<QImage> thumbnail;
        if (item.localStrategyId) {
            const auto found = m_thumbnails.constFind(*item.localStrategyId);
            if (found != m_thumbnails.constEnd()) {
                QImage image = imageOf(found.value());
                if (!image.isNull())
                    thumbnail = std::move(image);
            }
        }
        // Copied into locals so that the closure below holds the values themselves and not a
        // pointer to this layout.
        const Style anchorStyle = m_styles.small;
        QPaintDevice* device = m_device;
        add(height, [=](QPainter& p, double y) {
            const double left = SessionSheetPage::marginLeft;
            const double top = y + 8;
            number.paint(p, QPointF(left, top));
            paintThumbnail(
                p, QRectF(left + kNumberCell, top, kThumbWidth, kThumbHeight), thumbnail);
            // Title, view and meta line are stacked from the top of the content, with the heights
            // that went into columnHeight.
            double ty = top;
            title.paint(p, QPointF(left + kTextIndent, ty));
            ty += title.height();
            if (view) {
                view->paint(p, QPointF(left + kTextIndent, ty));
                ty += view->height();
            }
            meta.paint(p, QPointF(left + kTextIndent, ty + 3));
            if (link) {
                const double lx = left + kTextIndent + columnWidth + kThumbGap;
                const QRectF square(lx + (kLinkWidth - kQrSide) / 2, top, kQrSide, kQrSide);
                // Without a code the square stays blank, but the clickable area and the caption
                // are still painted.
                if (code)
                    paintQr(p, square, *code);
                linkOver(p, square, link->url, anchorStyle.font, device);
                caption->paint(p, QPointF(lx, top + kQrSide + 3));
            }
            if (line)
                hline(p, left, y + height - 0.5, kColumn, 0.5, kRule);
        });
    }

    // A row without thumbnail, link or difficulty. Its height comes from the texts alone, so it
    // can be lower than the 80 points of a normal step.
    void freeStepRow(const SessionSheetItem& item, bool line)
    {
        const Text number = text(QString::number(item.number), m_styles.strong, kNumberCell);
        const double columnWidth = kColumn - kTextIndent;
        const Text title = text(item.title, m_styles.strong, columnWidth);
        const Text minutes = text(m_labels.minutes(item.minutes), m_styles.small, columnWidth);
        const double content = std::max(number.height(), title.height() + 3 + minutes.height());
        const double height = 8 + content + 8;
        add(height, [=](QPainter& p, double y) {
            const double left = SessionSheetPage::marginLeft;
            number.paint(p, QPointF(left, y + 8));
            title.paint(p, QPointF(left + kTextIndent, y + 8));
            minutes.paint(p, QPointF(left + kTextIndent, y + 8 + title.height() + 3));
            if (line)
                hline(p, left, y + height - 0.5, kColumn, 0.5, kRule);
        });
    }

    void totalRow()
    {
        const QString value = m_labels.minutes(m_sheet.totalMinutes());
        // Laid out twice to get a box as wide as the text, which lets the paint step set it flush
        // with the right end of the column.
        Text minutes = text(value, m_styles.strong);
        minutes = text(value, m_styles.strong, minutes.naturalWidth() + 1);
        const Text label = text(m_labels.total, m_styles.strong, kColumn - minutes.width());
        const double row = std::max(label.height(), minutes.height());
        // One point for the rule, 6 for the space below it, then the row; holding them in one
        // element keeps the rule with its total.
        add(1 + 6 + row, [=](QPainter& p, double y) {
            const double left = SessionSheetPage::marginLeft;
            hline(p, left, y, kColumn, 1, kInk);
            const double top = y + 1 + 6;
            label.paint(p, QPointF(left, top + (row - label.height()) / 2));
            minutes.paint(
                p, QPointF(left + kColumn - minutes.width(), top + (row - minutes.height()) / 2));
        });
    }

    static void paintThumbnail(QPainter& p, const QRectF& cell, const std::optional<QImage>& image)
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(cell, 4, 4);
        if (!image) {
            // Rounded like a picture would be, so a missing thumbnail keeps the row's shape.
            p.fillPath(clip, kRule);
            p.restore();
            return;
        }
        p.setClipPath(clip);
        // Cover the cell: the picture's middle at the cell's aspect ratio.
        const double aspect = cell.width() / cell.height();
        QRectF source(0, 0, image->width(), image->height());
        // The cell's aspect ratio is 96 / 64 = 1.5. A 300 by 100 picture is wider, so the middle
        // 150 columns are used, starting at 75; a 192 by 128 picture matches and is drawn whole.
        if (source.width() / source.height() > aspect) {
            const double w = source.height() * aspect;
            source = QRectF((source.width() - w) / 2, 0, w, source.height());
        } else {
            const double h = source.width() / aspect;
            source = QRectF(0, (source.height() - h) / 2, source.width(), h);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(cell, *image, source);
        p.restore();
    }

    static void paintQr(QPainter& p, const QRectF& square, const QrCode& code)
    {
        // The quiet zone is the page's own white: only the modules are drawn, edge to edge.
        const double module = square.width() / code.moduleCount();
        p.save();
        for (int y = 0; y < code.moduleCount(); ++y) {
            for (int x = 0; x < code.moduleCount(); ++x) {
                // With 25 modules on a side each is 56 / 25 = 2.24 points wide. The extra 0.02
                // makes neighbours overlap slightly, so that no hairline shows between dark
                // modules.
                if (code.isDark(x, y))
                    p.fillRect(QRectF(square.x() + x * module, square.y() + y * module,
                                   module + 0.02, module + 0.02),
                        Qt::black);
            }
        }
        p.restore();
    }

    // The PDF engine makes a URI annotation of an anchored text's box: an anchored no-break
    // space stretched over the square makes the code itself clickable and adds no text.
    static void linkOver(
        QPainter& p, const QRectF& square, const QString& url, QFont font, QPaintDevice* device)
    {
        font.setPointSizeF(10);
        const QString blank(QChar(0x00A0));
        QTextLayout layout(blank, font, device);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorHref(url);
        layout.setFormats({ QTextLayout::FormatRange { 0, 1, anchor } });
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Far wider than one blank, so the width plays no part; the line's height is needed for
        // the scale below.
        line.setLineWidth(1000);
        layout.endLayout();
        const QFontMetricsF metrics(font, device);
        // The lower bound keeps the two divisions below from dividing by zero if the font reports
        // an empty box.
        const double w = std::max(0.1, metrics.horizontalAdvance(blank));
        const double h = std::max(0.1, line.height());
        p.save();
        // Moving before scaling puts the blank's corner on the square's corner, and the scale then
        // stretches it over the square. A blank of 2.5 by 12.5 is enlarged 22.4 times across and
        // 4.48 times down to cover 56 by 56.
        p.translate(square.topLeft());
        p.scale(square.width() / w, square.height() / h);
        // Fully transparent, so nothing can show over the code beneath.
        p.setPen(QColor(0, 0, 0, 0));
        layout.draw(&p, QPointF(0, 0));
        p.restore();
    }

    // These are references, not copies: the sheet, labels, styles and thumbnails must outlive the
    // layout.
    const SessionSheet& m_sheet;
    const SessionSheetLabels& m_labels;
    const Styles& m_styles;
    const QHash<QString, QByteArray>& m_thumbnails;
    QPaintDevice* m_device;
    std::vector<Element> m_elements;
};

} // namespace

// Cuts one note line into pieces of at most 600 characters. Joined together the pieces give the
// line back unchanged, because a space used as a cut stays at the end of its piece. A line of 600
// or fewer, an empty one included, comes back as it is.
QStringList sessionSheetNoteChunks(const QString& line)
{
    if (line.size() <= kChunk)
        return { line };
    QStringList chunks;
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = std::min<qsizetype>(start + kChunk, line.size());
        if (end < line.size()) {
            // The backward search starts at the last character of this piece, so a space found
            // there still fits within the limit.
            const qsizetype space = line.lastIndexOf(QLatin1Char(' '), end - 1);
            // In the first piece a space at 590 ends it after 591 characters, but one at 300 is
            // too early and the cut falls at 600, inside a word if need be. No space gives -1,
            // which fails the test as well. Either way `end` moves past `start`, so the loop ends.
            if (space > start + kChunkSpaceFrom)
                end = space + 1;
        }
        chunks.push_back(line.mid(start, end - start));
        start = end;
    }
    return chunks;
}

QByteArray renderSessionSheetPdf(const SessionSheet& sheet, const SessionSheetFonts& fonts,
    const SessionSheetLabels& labels, const QByteArray& mark,
    const QHash<QString, QByteArray>& thumbnails)
{
    // Declared before the styles and the writer, so it is destroyed after them and the fonts stay
    // registered throughout.
    const SheetFonts family(fonts);
    const Styles styles(family);
    const QImage markImage = imageOf(mark);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // For each page, the top edge and the element to paint there. The pointers lead into the
    // layout's own list, which is not copied.
    std::vector<std::vector<std::pair<double, const Element*>>> pages;
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so the measures in this code can be
        // used as coordinates. It must be set before the layout is built, because texts are
        // measured against the writer.
        writer.setResolution(72);
        writer.setTitle(sheet.title);
        writer.setCreator(QStringLiteral("Velmora"));
        // With zero margins the origin is the paper's corner, which is why the sheet's own margins
        // are added wherever something is painted.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Point));

        const Layout layout(sheet, labels, styles, thumbnails, &writer);
        const Text madeWith(labels.madeWith, styles.footer, kColumn / 2, &writer);
        // The footer's height is taken off the body before the pages are filled, so the flow
        // cannot run into it.
        const double footerRow = std::max(kMarkHeight, madeWith.height());
        const double bodyBottom
            = SessionSheetPage::height - SessionSheetPage::marginBottom - footerRow - kFooterGap;
        const double bodySpace = bodyBottom - SessionSheetPage::marginTop;

        // Elements go one after another; one that does not fit starts the next page, and a gap
        // that does not fit ends the page.
        pages.emplace_back();
        double y = SessionSheetPage::marginTop;
        for (const Element& element : layout.elements()) {
            // The small tolerance absorbs rounding in the summed heights, so an element that fits
            // exactly is not pushed to the next page.
            if (y + element.height > bodyBottom + 1e-6) {
                // Larger than an empty page, so a fresh page would not help either; the sheet
                // fails here instead of running over the footer.
                if (element.height > bodySpace + 1e-6)
                    throw StateError(QStringLiteral("A part of the sheet is taller than a page"));
                pages.emplace_back();
                y = SessionSheetPage::marginTop;
                // The space is dropped, not carried over: a gap of 18 with 10 points left opens a
                // new page whose content starts at the top margin. The flow ends with the total
                // row, so a page opened this way still receives content.
                if (element.isGap)
                    continue;
            }
            if (!element.isGap)
                pages.back().emplace_back(y, &element);
            y += element.height;
        }

        QPainter painter;
        if (!painter.begin(&writer))
            throw StateError(QStringLiteral("The PDF could not be started"));
        const int count = int(pages.size());
        for (int index = 0; index < count; ++index) {
            // begin() has already opened the first page.
            if (index > 0)
                writer.newPage();
            for (const auto& [top, element] : pages[size_t(index)])
                element->paint(painter, top);
            // The footer: the mark and the made-with line at the left, the page at the right.
            const double top
                = SessionSheetPage::height - SessionSheetPage::marginBottom - footerRow;
            double x = SessionSheetPage::marginLeft;
            if (!markImage.isNull()) {
                // The width follows the picture's proportions: a mark of 120 by 90 pixels is drawn
                // 16 points wide at the height of 12.
                const double w = kMarkHeight * markImage.width() / std::max(1, markImage.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(
                    QRectF(x, top + (footerRow - kMarkHeight) / 2, w, kMarkHeight), markImage);
                x += w + 6;
            }
            madeWith.paint(painter, QPointF(x, top + (footerRow - madeWith.height()) / 2));
            const QString pageText = labels.page(index + 1, count);
            // Measured first and laid out again at its natural width, so that the page text ends
            // at the right margin whatever its length.
            Text laid(pageText, styles.footer, kColumn / 2, &writer);
            laid = Text(pageText, styles.footer, laid.naturalWidth() + 1, &writer);
            laid.paint(painter,
                QPointF(SessionSheetPage::width - SessionSheetPage::marginRight - laid.width(),
                    top + (footerRow - laid.height()) / 2));
        }
        // Finishes the document into the buffer before the bytes are returned.
        painter.end();
    }
    return bytes;
}

// Takes its arguments by value, so the coroutine owns them for as long as the rendering refers to
// them. It does not wait for anything itself: the whole PDF is made in one uninterrupted step.
Task<QByteArray> writeSessionSheetPdf(SessionSheet sheet, SessionSheetFonts fonts,
    SessionSheetLabels labels, QByteArray mark, QHash<QString, QByteArray> thumbnails)
{
    co_return renderSessionSheetPdf(sheet, fonts, labels, mark, thumbnails);
}

} // namespace velmora
