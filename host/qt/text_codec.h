// Texts between the script (8-bit Latin-1 bytes) and the desktop (Unicode).
#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace hostqt {

inline QString from_script(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters Latin-1 cannot hold become "?".
inline std::string to_script(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A text shown in a label: carriage return and line feed, or either alone, break the line.
inline QString shown_lines(std::string_view bytes)
{
    QString text = from_script(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace hostqt
