#include "host/qt/byte_limit.h"

#include <QLineEdit>

#include <algorithm>

namespace host::qt {

int utf8_size(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

namespace {

// The longest start of text that takes at most bytes bytes of UTF-8, whole characters only.
QString cut_to_bytes(const QString& text, int bytes)
{
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const int size = utf8_size(text.mid(end, units));
        if (used + size > bytes) break;
        used += size;
        end += units;
    }
    return text.left(end);
}

} // namespace

ByteLimit::ByteLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

QValidator::State ByteLimit::validate(QString& input, int& position) const
{
    if (utf8_size(input) > m_limit) {
        // What changed since the last accepted text is what was typed or pasted: only that
        // part is cut, as far as the limit asks.
        const QString& old = m_accepted;
        qsizetype prefix = 0;
        while (prefix < old.size() && prefix < input.size() && old.at(prefix) == input.at(prefix)) ++prefix;
        qsizetype suffix = 0;
        while (suffix < old.size() - prefix && suffix < input.size() - prefix &&
               old.at(old.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        // A surrogate pair is never split between the kept text and the inserted one.
        if (prefix > 0 && input.at(prefix - 1).isHighSurrogate()) --prefix;
        const QString head = input.left(prefix);
        const QString tail = input.right(suffix);
        const int room = m_limit - utf8_size(head) - utf8_size(tail);
        if (room < 0) return Invalid;
        const QString inserted = cut_to_bytes(input.mid(prefix, input.size() - prefix - suffix), room);
        input = head + inserted + tail;
        position = static_cast<int>(head.size() + inserted.size());
    }
    m_accepted = input;
    return Acceptable;
}

void limit_bytes(QLineEdit& edit, int limit) { edit.setValidator(new ByteLimit(limit, &edit)); }

} // namespace host::qt
