// The input-line dialog of "askline" (GETVARBOXPROC): a prompt, an edit field holding the
// default answer, OK and Cancel.
#pragma once
#include "host/qt/display_font.h"

#include <QDialog>

#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace host::qt {

class LineDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int TextLimit = 256; // bytes of UTF-8 the edit field takes

    LineDialog(QWidget* owner, const DisplayFont& font, std::string_view title, std::string_view prompt,
               std::string_view initial);

    // The text in the edit field, as the script's bytes (UTF-8).
    std::string text() const;

    QLabel* prompt_label() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

private:
    std::string m_initial; // the default answer as shown
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace host::qt
