#include "host/qt/qt_clipboard.h"

#include "host/qt/text_codec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace host::qt {
namespace {

// The prefix match also takes in "text/plain;charset=utf-8"; "text/html" counts as other data.
bool is_text_format(const QString& format) { return format.startsWith(QLatin1String("text/plain")); }

} // namespace

QtClipboard::QtClipboard(QClipboard* clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
}

bool QtClipboard::open()
{
    // A second open() before close() fails, as does one without a clipboard.
    if (!m_clipboard || m_open) return false;
    m_open = true;
    return true;
}

bool QtClipboard::has_text()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasText();
}

bool QtClipboard::has_other_data()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data) return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(), [](const QString& f) { return !is_text_format(f); });
}

std::string QtClipboard::text() { return to_script(m_clipboard->text(QClipboard::Clipboard)); }

void QtClipboard::empty() { m_clipboard->clear(QClipboard::Clipboard); }

void QtClipboard::set_text(std::string text)
{
    // The script's UTF-8 goes to other programs as it is (UTF8_STRING, text/plain;charset=utf-8);
    // only bytes that are not UTF-8 go as the characters they are shown as.
    m_clipboard->setText(from_script(text), QClipboard::Clipboard);
}

} // namespace host::qt
