// An edit field's limit in the script's bytes: text typed or pasted past the limit is cut at
// a character boundary, never inside a character, and the rest of the field stays as it was.
#pragma once
#include <QString>
#include <QValidator>

class QLineEdit;

namespace host::qt {

class ByteLimit : public QValidator {
public:
    ByteLimit(int limit, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    int m_limit;
    mutable QString m_accepted; // the field's text as last accepted
};

// Sets the limit of an edit field; its text is then at most limit bytes of UTF-8.
void limit_bytes(QLineEdit& edit, int limit);

// The utf8 bytes of text.
int utf8_size(const QString& text);

} // namespace host::qt
