#include "host/qt/text_codec.h"

#include "platform/utf8_text.h"

#include <algorithm>

namespace host::qt {

QString from_script(std::string_view bytes)
{
    const auto n = static_cast<qsizetype>(bytes.size());
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), n);
    QString text;
    text.reserve(n);
    for (std::size_t i = 0; i < bytes.size();) {
        const platform::TextChar c = platform::char_at(bytes, i);
        if (c.code > 0xFFFF) {
            const char32_t code = c.code;
            text.append(QString::fromUcs4(&code, 1));
        } else {
            text.append(QChar(static_cast<char16_t>(c.code)));
        }
        i += c.length;
    }
    return text;
}

std::string to_script(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString shown_lines(std::string_view bytes)
{
    QString text = from_script(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace host::qt
