/*
 * Builds the dialog from fixed template positions and turns its buttons into a stored answer. The
 * constructor copies the view's statements into labels once, and they do not change afterwards.
 * Next, Run and every form of cancelling go through finish, which records the answer and closes
 * the dialog. Show Var leaves it open and passes the typed name to the view's callback.
 */
#include "host/qt/debug_dialog.h"

#include "host/qt/byte_limit.h"
#include "host/qt/dialog_template.h"
#include "host/qt/text_codec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace host::qt {
namespace {

constexpr int VariableLimit = 256; // bytes Show Var reads from control 14

QLabel* static_text(QWidget* parent, const DisplayFont& font, const QString& text, int x, int y, int width, int height)
{
    auto* label = new QLabel(parent);
    // Script text may hold something like "<b>"; as plain text it shows literally instead of being
    // taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setToolTip(text); // a long statement is cut by its control; the tip shows it whole
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(*label, font, x, y, width, height);
    return label;
}

// A statement shown on one line: its line breaks stand as blanks.
QString one_line(std::string_view text)
{
    // Each break character is replaced by itself, so a carriage return with a line feed gives two
    // blanks.
    QString shown = from_script(text);
    for (QChar& ch : shown)
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) ch = QLatin1Char(' ');
    return shown;
}

} // namespace

// The view is moved into m_view before the body runs, so the body must read m_view and not the
// emptied parameter.
DebugDialog::DebugDialog(QWidget* owner, const DisplayFont& font, platform::DebugView view)
    : QDialog(owner, DialogFrame), m_view(std::move(view)), m_variable(new QLineEdit(this)),
      m_show_var(new QPushButton(QStringLiteral("&Show Var"), this)),
      m_next(new QPushButton(QStringLiteral("&Next"), this)), m_run(new QPushButton(QStringLiteral("&Run"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("DEBUG"));
    size_dialog(*this, font, 161, 87);
    // The label's right edge, 2 + 159, meets the dialog's width of 161 units, and rows 8 units
    // high follow each other at 2, 10 and 18.
    m_texts[0] = static_text(this, font, one_line(m_view.last_statement), 2, 2, 159, 8);
    m_texts[1] = static_text(this, font, one_line(m_view.value_line), 2, 10, 159, 8);
    m_texts[2] = static_text(this, font, one_line(m_view.error_line), 2, 18, 159, 8);
    static_text(this, font, QStringLiteral("Next Statement..."), 2, 28, 110, 8);
    m_texts[3] = static_text(this, font, one_line(m_view.next_statement), 2, 36, 159, 8);
    // Names run from control10 to control13, so the order of m_texts must match the Control
    // values; text_control relies on the same offset.
    for (int i = 0; i < 4; ++i) m_texts[i]->setObjectName(QStringLiteral("control%1").arg(LastStatement + i));

    m_variable->setObjectName(QStringLiteral("control14"));
    limit_bytes(*m_variable, VariableLimit);
    place(*m_variable, font, 2, 48, 110, 12);
    place(*m_show_var, font, 118, 47, 38, 14);
    place(*m_next, font, 4, 68, 40, 14);
    place(*m_run, font, 60, 68, 40, 14);
    place(*m_cancel, font, 116, 68, 40, 14);
    m_next->setDefault(true);

    connect(m_next, &QPushButton::clicked, this, [this] { finish(platform::DebugAnswer::Next); });
    connect(m_run, &QPushButton::clicked, this, [this] { finish(platform::DebugAnswer::Run); });
    connect(m_cancel, &QPushButton::clicked, this, &DebugDialog::reject);
    connect(m_show_var, &QPushButton::clicked, this, &DebugDialog::show_variable);
    setTabOrder(m_variable, m_show_var);
    setTabOrder(m_show_var, m_next);
    setTabOrder(m_next, m_run);
    setTabOrder(m_run, m_cancel);
    // A typed variable name goes into its field; Enter still means the default button, Next.
    m_variable->setFocus();
}

// ValueLine (11) gives index 1; VariableName (14) gives 4, which is no label, so the result is
// null.
QLabel* DebugDialog::text_control(Control id) const
{
    const int i = id - LastStatement;
    return i >= 0 && i < 4 ? m_texts[i] : nullptr;
}

void DebugDialog::finish(platform::DebugAnswer answer)
{
    // Stored before done, which emits the dialog's finished signals: a slot that reads answer()
    // then sees the new value.
    m_answer = answer;
    done(answer == platform::DebugAnswer::Cancel ? 0 : 1);
}

// QDialog calls this for Escape and for the close button as well; finish goes on to done and not
// back to reject, so there is no recursion.
void DebugDialog::reject() { finish(platform::DebugAnswer::Cancel); }

void DebugDialog::show_variable()
{
    // Without a callback the typed name stays as it is; otherwise the callback's result replaces
    // it in the same field.
    if (!m_view.show_var) return;
    const std::string typed = to_script(m_variable->text());
    m_variable->setText(from_script(m_view.show_var(typed)));
}

} // namespace host::qt
