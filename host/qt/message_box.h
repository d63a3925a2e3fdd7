// The platform's message box: caption, text, buttons (OK, OK Cancel, Yes No Cancel), icon
// and default button from a box style; answers with the button codes of platform::button.
#pragma once
#include <QMessageBox>

#include <string_view>

namespace host::qt {

class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    MessageBox(QWidget* owner, std::string_view text, std::string_view caption, unsigned style);

    // The button code of the button that closed the box (Escape and the window's close
    // button count as Cancel, or as OK when OK is the only button).
    int answer() const;
};

} // namespace host::qt
