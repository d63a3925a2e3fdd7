#include "host/qt/display_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host::qt {

namespace {

// Fonts tried, in order, when the platform's fixed font is not fixed-pitch.
constexpr const char* FallbackFamilies[] = {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono"};

// Advances of one font differ by rounding alone well below this.
constexpr qreal AdvanceTolerance = 0.02;

QFont sized_like(const QString& family, const QFont& offered)
{
    QFont f(family);
    if (offered.pixelSize() > 0) f.setPixelSize(offered.pixelSize());
    else f.setPointSizeF(offered.pointSizeF() > 0 ? offered.pointSizeF() : 9.0);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Whether the font the family resolves to is that family, not a stand-in of fontconfig.
bool installed(const QFont& f)
{
    return QFontInfo(f).family().compare(f.family(), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<qreal> fixed_advance(const QFont& font)
{
    const QFontMetricsF m(font);
    const QString narrow[] = {QStringLiteral("i"), QStringLiteral("W"), QStringLiteral("0"), QStringLiteral("."),
                              QStringLiteral("M"), QStringLiteral("l"), QStringLiteral("\u00e9")};
    qreal low = m.horizontalAdvance(narrow[0]), high = low;
    for (const QString& s : narrow) {
        const qreal a = m.horizontalAdvance(s);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    if (low <= 0 || high - low > AdvanceTolerance) return std::nullopt;
    return low;
}

QFont checked_fixed_font(const QFont& offered)
{
    if (fixed_advance(offered)) return offered;
    for (const char* family : FallbackFamilies) {
        const QFont f = sized_like(QString::fromLatin1(family), offered);
        if (installed(f) && fixed_advance(f)) return f;
    }
    // Any other font: those the font database calls fixed-pitch, measured all the same.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        const QFont f = sized_like(family, offered);
        if (fixed_advance(f)) return f;
    }
    std::fprintf(stderr, "baylark: no fixed-pitch font is installed; columns follow %s\n",
                 qPrintable(QFontInfo(offered).family()));
    return offered;
}

DisplayFont display_font(const QFont& checked)
{
    DisplayFont f;
    f.font = checked;
    const QFontMetricsF m(checked);
    const qreal advance = fixed_advance(checked).value_or(m.averageCharWidth());
    f.cell.width = std::max(1, static_cast<int>(std::lround(advance)));
    f.cell.height = std::max(1, QFontMetrics(checked).height());
    return f;
}

DisplayFont measure_display_font()
{
    return display_font(checked_fixed_font(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
}

} // namespace host::qt
