/*
 * Lays out a one-line question and gives the answer back as bytes. The constructor fills the field
 * from the initial text and keeps that text in m_initial. The buttons end the dialog through
 * accept and reject, and text() compares the field with m_initial to choose between the kept bytes
 * and a fresh conversion.
 */
#include "host/qt/line_dialog.h"

#include "host/qt/byte_limit.h"
#include "host/qt/dialog_template.h"
#include "host/qt/text_codec.h"
#include "platform/utf8_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace host::qt {

LineDialog::LineDialog(QWidget* owner, const DisplayFont& font, std::string_view title, std::string_view prompt,
                       std::string_view initial)
    : QDialog(owner, DialogFrame), m_prompt(new QLabel(this)), m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("&Ok"), this)), m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(from_script(title));
    size_dialog(*this, font, 175, 78);

    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_prompt->setText(shown_lines(prompt));
    place(*m_prompt, font, 5, 7, 164, 32);

    m_edit->setObjectName(QStringLiteral("answer"));
    limit_bytes(*m_edit, TextLimit);
    // Cut to the same limit as the field, so that both start from the same text; text() relies on
    // this to recognise an untouched answer.
    m_initial = std::string(platform::cut_at_char(initial, TextLimit));
    m_edit->setText(from_script(m_initial));
    // With the whole text selected, the first character typed replaces the default answer.
    m_edit->selectAll();
    place(*m_edit, font, 5, 41, 164, 12);

    m_ok->setDefault(true);
    place(*m_ok, font, 25, 60, 40, 14);
    place(*m_cancel, font, 109, 60, 40, 14);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_edit, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_edit->setFocus();
}

std::string LineDialog::text() const
{
    // The default answer left as it was goes back as its own bytes, also where they are not
    // UTF-8 (a host name of other bytes, say).
    if (m_edit->text() == from_script(m_initial)) return m_initial;
    return to_script(m_edit->text());
}

} // namespace host::qt
