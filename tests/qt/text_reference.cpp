// Test tool: finds texts in a screenshot as Qt draws them in a given font, so that a test can
// check that a window shows a name as its user wrote it, its columns on their cells, and its
// emphasis copy on the cells of the plain text. Each text is drawn here on its own (by Qt's
// text layout, one grapheme at a time on the cells of the font's measured advance; widths from
// glibc's wcwidth in a UTF-8 locale), and the screenshot is searched for it, both turned into
// ink and paper so that small differences of antialiasing do not count.
//
//   text_reference SHOT.png [--family F] [--app-font] [--natural] [--size PT] [--save DIR]
//                  [--bold A-B | --plain] TEXT... [--bold A-B | --plain] TEXT...
//
// --family F: the font family (default: the platform's fixed font); --app-font: the
// application's font; --natural: the text laid out by Qt as a whole instead of on cells;
// --bold A-B: columns A to B of the texts that follow drawn once more a pixel to the right, as
// the file list emphasises (--plain: none). Prints "FOUND x y" or "MISSING" per text; exit status 1 if any is missing.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
    QString shot;
    QString family;
    bool app_font = false;
    bool natural = false;
    qreal size = 0;
    int bold_first = -1, bold_last = -1; // for the texts that follow
    QString save;
    struct Text {
        std::string bytes;
        int bold_first, bold_last;
    };
    std::vector<Text> texts;
};

// Bytes as a desktop shows them: UTF-8, a byte that is not part of a sequence as Latin-1.
QString decoded(const std::string& bytes)
{
    QString out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < bytes.size();) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            state = {};
            out += QChar(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const char32_t c = static_cast<char32_t>(wc);
        out += QString::fromUcs4(&c, 1);
        i += n;
    }
    return out;
}

int columns_of(const QString& grapheme)
{
    const QList<uint> codes = grapheme.toUcs4();
    int w = 0;
    for (uint c : codes) {
        const int cw = ::wcwidth(static_cast<wchar_t>(c));
        w += cw < 0 ? 1 : cw;
    }
    return w;
}

struct Drawing {
    QImage image;
    int columns = 0;
};

// The text and, with --bold, its emphasised columns drawn again one pixel to the right.
Drawing draw(const Options& o, const Options::Text& t, const QFont& font, qreal dpr, QColor ink, QColor paper)
{
    const QString text = decoded(t.bytes);
    const QFontMetricsF mf(font);
    const int cell = std::max(1, static_cast<int>(std::lround(mf.horizontalAdvance(QLatin1Char('0')))));
    QFont alone = font;
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics primary(alone);
    struct Piece { QString text; int column; int columns; };
    std::vector<Piece> pieces;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int column = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = graphemes.toNextBoundary();
        if (end < 0) end = text.size();
        const QString g = text.mid(start, end - start);
        const int w = columns_of(g);
        pieces.push_back({g, column, w});
        column += w;
        start = end;
    }
    const int width = o.natural ? static_cast<int>(std::ceil(mf.horizontalAdvance(text))) + 2 : (column + 1) * cell;
    const int height = QFontMetrics(font).height();
    Drawing d;
    d.columns = column;
    d.image = QImage(static_cast<int>(std::ceil(width * dpr)), static_cast<int>(std::ceil(height * dpr)), QImage::Format_RGB32);
    d.image.setDevicePixelRatio(dpr);
    d.image.fill(paper);
    QPainter p(&d.image);
    p.setFont(font);
    p.setPen(ink);
    const int baseline = QFontMetrics(font).ascent();
    if (o.natural) {
        p.drawText(QPointF(0, baseline), text);
        return d;
    }
    auto put = [&](const Piece& piece, int dx) {
        const qreal span = std::max(1, piece.columns) * cell;
        const qreal left = piece.column * cell + dx;
        const QList<uint> codes = piece.text.toUcs4();
        if (codes.size() == 1 && piece.columns == 1 && primary.inFontUcs4(codes[0])) {
            p.drawText(QPointF(left, baseline), piece.text);
            return;
        }
        const qreal advance = mf.horizontalAdvance(piece.text);
        if (advance > span + 0.5) {
            p.save();
            p.translate(left, baseline);
            p.scale(span / advance, 1.0);
            p.drawText(QPointF(0, 0), piece.text);
            p.restore();
        } else {
            p.drawText(QPointF(left + (span - advance) / 2, baseline), piece.text);
        }
    };
    for (const Piece& piece : pieces) put(piece, 0);
    for (const Piece& piece : pieces)
        if (piece.columns > 0 && piece.column >= t.bold_first && piece.column <= t.bold_last) put(piece, 1);
    return d;
}

std::vector<std::uint8_t> ink_of(const QImage& image, QColor ink)
{
    const bool dark_ink = ink.lightness() < 128;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(row[x]) < 128;
            out[static_cast<std::size_t>(y) * image.width() + x] = dark == dark_ink;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    std::vector<std::string> raw(argv, argv + argc); // the texts' own bytes
    for (int i = 1; i < argc; ++i) {
        const QString a = args[i];
        if (a == "--family") o.family = args[++i];
        else if (a == "--app-font") o.app_font = true;
        else if (a == "--natural") o.natural = true;
        else if (a == "--size") o.size = args[++i].toDouble();
        else if (a == "--save") o.save = args[++i];
        else if (a == "--bold") {
            const QStringList r = args[++i].split('-');
            o.bold_first = r.value(0).toInt();
            o.bold_last = r.value(1).toInt();
        } else if (a == "--plain") {
            o.bold_first = o.bold_last = -1;
        } else if (o.shot.isEmpty()) o.shot = a;
        else o.texts.push_back({raw[static_cast<std::size_t>(i)], o.bold_first, o.bold_last});
    }
    QFont font = o.app_font ? QApplication::font() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!o.family.isEmpty()) {
        const qreal size = font.pointSizeF();
        font = QFont(o.family);
        font.setPointSizeF(size);
    }
    if (o.size > 0) font.setPointSizeF(o.size);
    QImage shot(o.shot);
    if (shot.isNull()) {
        std::fprintf(stderr, "text_reference: cannot read %s\n", qPrintable(o.shot));
        return 2;
    }
    shot = shot.convertToFormat(QImage::Format_RGB32);
    const QPalette pal = QApplication::palette();
    const QColor ink = pal.color(QPalette::Text), paper = pal.color(QPalette::Base);
    const std::vector<std::uint8_t> screen = ink_of(shot, ink);
    int missing = 0, n = 0;
    for (const Options::Text& text : o.texts) {
        const std::string& bytes = text.bytes;
        const Drawing d = draw(o, text, font, app.devicePixelRatio(), ink, paper);
        if (!o.save.isEmpty()) d.image.save(QDir(o.save).filePath(QStringLiteral("reference-%1.png").arg(n++)));
        const std::vector<std::uint8_t> t = ink_of(d.image, ink);
        const int tw = d.image.width(), th = d.image.height();
        long inked = 0;
        int ax = -1, ay = -1; // the template's first ink pixel anchors the search
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                if (t[static_cast<std::size_t>(y) * tw + x]) {
                    ++inked;
                    if (ax < 0) ax = x, ay = y;
                }
        // A few pixels of antialiasing may fall either way; a wrong or shifted character costs
        // far more.
        // A text laid out as a whole may stand on a fraction of a pixel: more of its edges
        // fall either way.
        const long allowed = std::max<long>(3, inked / (o.natural ? 20 : 50));
        long best = -1;
        int bx = 0, by = 0;
        for (int y = 0; y + th <= shot.height() && ax >= 0; ++y) {
            for (int x = 0; x + tw <= shot.width(); ++x) {
                if (!screen[static_cast<std::size_t>(y + ay) * shot.width() + x + ax]) continue;
                long wrong = 0;
                for (int ty = 0; ty < th && wrong <= allowed; ++ty) {
                    const std::uint8_t* s = &screen[static_cast<std::size_t>(y + ty) * shot.width() + x];
                    const std::uint8_t* r = &t[static_cast<std::size_t>(ty) * tw];
                    for (int tx = 0; tx < tw; ++tx) wrong += s[tx] != r[tx];
                }
                if (best < 0 || wrong < best) best = wrong, bx = x, by = y;
            }
        }
        if (best < 0 || best > allowed) {
            // Not there: the nearest place, for the report (each candidate given up as soon as
            // it is no nearer).
            best = -1;
            for (int y = 0; y + th <= shot.height() && ax >= 0; ++y) {
                for (int x = 0; x + tw <= shot.width(); ++x) {
                    if (!screen[static_cast<std::size_t>(y + ay) * shot.width() + x + ax]) continue;
                    long wrong = 0;
                    for (int ty = 0; ty < th && (best < 0 || wrong < best); ++ty) {
                        const std::uint8_t* s = &screen[static_cast<std::size_t>(y + ty) * shot.width() + x];
                        const std::uint8_t* r = &t[static_cast<std::size_t>(ty) * tw];
                        for (int tx = 0; tx < tw; ++tx) wrong += s[tx] != r[tx];
                    }
                    if (best < 0 || wrong < best) best = wrong, bx = x, by = y;
                }
            }
            std::printf("MISSING %s (nearest: %ld of %ld ink pixels differ at %d,%d)\n", bytes.c_str(), best, inked, bx, by);
            ++missing;
            continue;
        }
        if (best >= 0 && best <= allowed) {
            std::printf("FOUND %d %d %s\n", bx, by, bytes.c_str());
        } else {
            std::printf("MISSING %s (%ld ink pixels)\n", bytes.c_str(), inked);
            ++missing;
        }
    }
    return missing ? 1 : 0;
}
