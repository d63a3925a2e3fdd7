// The display font and the text drawn on its cells: a proportional font offered as the fixed
// one is refused, the column unit is the measured advance, and a text drawn again from one of
// its columns lands on exactly the same pixels, in every fixed-pitch font, for every name.
#include "host/qt/cell_text.h"
#include "host/qt/display_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

bool has_family(const char* family) { return QFontDatabase::families().contains(QString::fromLatin1(family)); }

TEST(DisplayFont, AProportionalFontIsRefused)
{
    if (!has_family("DejaVu Sans")) GTEST_SKIP() << "no DejaVu Sans";
    const QFont proportional(QStringLiteral("DejaVu Sans"), 9);
    EXPECT_FALSE(host::qt::fixed_advance(proportional)) << "i and W differ";
    const QFont chosen = host::qt::checked_fixed_font(proportional);
    EXPECT_NE(QFontInfo(chosen).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(host::qt::fixed_advance(chosen));
    EXPECT_EQ(QFontInfo(chosen).pointSizeF(), 9.0) << "at the size offered";
}

TEST(DisplayFont, TheColumnIsTheMeasuredAdvanceNotTheAverageWidth)
{
    for (const char* family : {"DejaVu Sans Mono", "Noto Sans Mono"}) {
        if (!has_family(family)) continue;
        SCOPED_TRACE(family);
        const QFont f(QString::fromLatin1(family), 9);
        const auto advance = host::qt::fixed_advance(f);
        ASSERT_TRUE(advance);
        EXPECT_EQ(host::qt::checked_fixed_font(f), f) << "a fixed-pitch font offered is kept";
        const host::qt::DisplayFont d = host::qt::display_font(f);
        EXPECT_EQ(d.cell.width, qRound(*advance));
        EXPECT_EQ(d.cell.height, QFontMetrics(f).height());
    }
}

// One text drawn on its cells, black on white.
QImage drawn(host::qt::CellText& cells, std::string_view text, int from_column = 0)
{
    QImage image(40 * cells.cell_width(), cells.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    cells.draw(p, from_column * cells.cell_width(), 0, text, Qt::black);
    return image;
}

// The part of an image from column on.
QImage from(const QImage& image, int column, int cell) { return image.copy(column * cell, 0, image.width() - column * cell, image.height()); }

TEST(CellText, ATextDrawnAgainFromAColumnLandsOnTheSameCells)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t byte;  // where the second drawing starts
        int column;        // its column
    } cases[] = {
        {"ascii", " AUTOEXEC .BAT 123456789", 10, 10},
        {"NFC", " \xC3\x9C" "berweisung.pdf", 3, 2},
        {"NFD", " Cafe\xCC\x81 .txt", 8, 6},
        {"CJK", " \xE4\xB8\xAD\xE6\x96\x87 .txt", 8, 6},
        {"emoji", " \xF0\x9F\x98\x80 .png", 6, 4},
        {"Latin-1 byte", " M\xFCll.txt", 3, 3},
    };
    for (const char* family : {"DejaVu Sans Mono", "Noto Sans Mono"}) {
        if (!has_family(family)) continue;
        const host::qt::DisplayFont d = host::qt::display_font(QFont(QString::fromLatin1(family), 9));
        host::qt::CellText cells(d.font, d.cell.width);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(family) + ": " + c.name);
            const QImage whole = drawn(cells, c.text);
            const QImage tail = drawn(cells, std::string_view(c.text).substr(c.byte), c.column);
            EXPECT_EQ(from(whole, c.column, d.cell.width), from(tail, c.column, d.cell.width));
        }
    }
}

TEST(CellText, EachCharacterOnItsOwnColumns)
{
    const host::qt::DisplayFont d = host::qt::display_font(host::qt::checked_fixed_font(QFont(QStringLiteral("monospace"), 9)));
    host::qt::CellText cells(d.font, d.cell.width);
    const int cw = d.cell.width;
    QImage image(40 * cw, cells.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Wide characters take two columns each, a combining mark none, a Latin-1 byte one.
    EXPECT_EQ(cells.draw(p, 0, 0, "\xE4\xB8\xAD\xE6\x96\x87x", Qt::black), 5);
    EXPECT_EQ(cells.draw(p, 0, 0, "a\xCC\x8A\xCC\xA3" "b", Qt::black), 2);
    EXPECT_EQ(cells.draw(p, 0, 0, "M\xFCll", Qt::black), 4);
    p.end();

    // The letter after two wide characters is where it is drawn alone on column 4; nothing of
    // the wide ones reaches into its cell.
    EXPECT_EQ(from(drawn(cells, "\xE4\xB8\xAD\xE6\x96\x87x"), 4, cw), from(drawn(cells, "x", 4), 4, cw));
    // Bytes that are not UTF-8 show as the Latin-1 characters of those bytes.
    EXPECT_EQ(drawn(cells, "M\xFCll"), drawn(cells, "M\xC3\xBCll"));
    EXPECT_NE(drawn(cells, "M\xFCll"), drawn(cells, "Mull"));
    // A control character is not hidden: it shows as the font's box.
    EXPECT_NE(drawn(cells, "a\tb"), drawn(cells, "a b"));
}

} // namespace
