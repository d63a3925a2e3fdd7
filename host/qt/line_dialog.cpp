/*
 * Asks for one line of text, starting from a default answer. Typed input is held to 256 Latin-1
 * characters, the range a script's bytes can carry. text() reads the field however the dialog was
 * closed, so a caller must check the dialog's result to tell an answer from a cancel.
 */
#include "host/qt/line_dialog.h"

#include "host/qt/dialog_template.h"
#include "host/qt/text_codec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace hostqt {
namespace {

// The script's texts are Latin-1: a character it cannot hold is not taken.
class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid, unlike Intermediate, makes the line edit refuse the input outright. A character of
    // 0xE9 passes and one of 0x20AC does not; an empty field is acceptable.
    State validate(QString& input, int&) const override
    {
        for (QChar ch : input)
            if (ch.unicode() > 0xFF) return Invalid;
        return Acceptable;
    }
};

} // namespace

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
    m_edit->setMaxLength(TextLimit);
    m_edit->setValidator(new Latin1Validator(m_edit));
    // A default shorter than the limit, or empty, is taken whole by substr.
    m_edit->setText(from_script(initial.substr(0, TextLimit)));
    // Selected whole, so that typing replaces the default answer.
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

std::string LineDialog::text() const { return to_script(m_edit->text()); }

} // namespace hostqt
