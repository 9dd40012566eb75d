// Glyphs of every icon form come from their own font and put ink on the page, also as the first
// thing a process draws (a font found late by the font database draws nothing then).

#include "presentation/widgets/foundation/icon_label.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velmora {
namespace {

int inkOf(char32_t glyph, int size = 48)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintIcon(painter, QRectF(0, 0, size, size), glyph, Qt::black, size);
    painter.end();
    int dark = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

bool inItsFont(char32_t glyph)
{
    const QFont font = iconFont(24, formOf(glyph));
    return QFontInfo(font).family() == font.families().front()
        && QFontMetrics(font).inFontUcs4(uint(codePointOf(glyph)));
}

const char32_t kSymbolGlyphs[]
    = { ShellIcons::inkEraserOff, ShellIcons::forwardMedia, ShellIcons::cloudLock };

TEST(IconForms, TheOutlinedSymbolsComeFromTheirOwnFont)
{
    for (const char32_t glyph : kSymbolGlyphs) {
        EXPECT_EQ(formOf(glyph), IconForm::symbolsOutlined);
        EXPECT_TRUE(inItsFont(glyph)) << std::hex << uint(codePointOf(glyph));
        EXPECT_GT(inkOf(glyph), 60) << std::hex << uint(codePointOf(glyph));
    }
}

TEST(IconForms, AToolsIconNameChoosesItsForm)
{
    const struct {
        IconGlyph glyph;
        char32_t drawn;
    } rows[] = {
        { MaterialIcons::pentagonOutlined(), outlined(0xEB50) },
        { { QStringLiteral("home_rounded"), 0xE88A }, rounded(0xE88A) },
        { MaterialIcons::person(), 0xE7FD },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(glyphOf(row.glyph), row.drawn) << row.glyph.name.toStdString();
        EXPECT_TRUE(inItsFont(glyphOf(row.glyph))) << row.glyph.name.toStdString();
    }
    // The polygon tool's pentagon is an outline: far less ink than the filled one.
    const int hollow = inkOf(glyphOf(MaterialIcons::pentagonOutlined()));
    const int solid = inkOf(0xEB50);
    EXPECT_GT(hollow, 40);
    EXPECT_LT(hollow * 10, solid * 6) << hollow << " of " << solid;
}

TEST(IconForms, TheOutlinedGlyphsOfTheScreensAreInTheirFontAndHollow)
{
    // A glyph missing from the outlined font would fall back to the filled one unseen.
    const struct {
        const char* name;
        char32_t codePoint;
    } rows[] = {
        { "forum", 0xE0BF },
        { "visibility", ShellIcons::visibility },
        { "school", ShellIcons::school },
        { "file_download", ShellIcons::fileDownload },
        { "library_add", ShellIcons::libraryAdd },
        { "drive_file_move", ShellIcons::driveFileMove },
        { "archive", ShellIcons::archive },
        { "unarchive", 0xE169 },
        { "layers", 0xE53B },
        { "account_tree", ShellIcons::accountTree },
        { "lock_person", 0xF8F3 },
        { "face", 0xE87C },
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(inItsFont(outlined(row.codePoint))) << row.name;
        EXPECT_LT(inkOf(outlined(row.codePoint)), inkOf(row.codePoint)) << row.name;
    }
}

// Run by the test below in a process of its own: the symbol is the first text the process draws.
TEST(IconFormsFresh, ASymbolDrawsInAFreshProcess)
{
    if (qEnvironmentVariable("VELMORA_FRESH_SYMBOL") != QLatin1String("1"))
        GTEST_SKIP() << "run in a fresh process by IconForms.ASymbolDrawsInAFreshProcess";
    EXPECT_GT(inkOf(ShellIcons::inkEraserOff, 24), 30);
}

TEST(IconForms, ASymbolDrawsInAFreshProcess)
{
    QProcess fresh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_FRESH_SYMBOL"), QStringLiteral("1"));
    fresh.setProcessEnvironment(environment);
    fresh.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=IconFormsFresh.ASymbolDrawsInAFreshProcess") });
    ASSERT_TRUE(fresh.waitForFinished(60000));
    const QString said = QString::fromUtf8(fresh.readAllStandardOutput());
    EXPECT_EQ(fresh.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("[  PASSED  ] 1 test"))) << said.toStdString();
}

} // namespace
} // namespace velmora
