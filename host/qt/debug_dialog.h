// The DEBUG dialog (DEBUGPROC): the last statement, its value and suppressed error, the
// next statement, a variable name with Show Var, and Next, Run and Cancel.
#pragma once
#include "host/qt/display_font.h"
#include "platform/dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace host::qt {

class DebugDialog : public QDialog {
    Q_OBJECT
public:
    // Control identifiers of the template.
    enum Control { LastStatement = 10, ValueLine = 11, ErrorLine = 12, NextStatement = 13, VariableName = 14 };

    DebugDialog(QWidget* owner, const DisplayFont& font, platform::DebugView view);

    // Next and Run close with 1, Cancel (and Escape) with 0.
    platform::DebugAnswer answer() const { return m_answer; }

    QLabel* text_control(Control id) const;
    QLineEdit* variable_edit() const { return m_variable; }
    QPushButton* show_var_button() const { return m_show_var; }
    QPushButton* next_button() const { return m_next; }
    QPushButton* run_button() const { return m_run; }
    QPushButton* cancel_button() const { return m_cancel; }

public slots:
    void reject() override;

private:
    void finish(platform::DebugAnswer answer);
    void show_variable();

    platform::DebugView m_view;
    platform::DebugAnswer m_answer = platform::DebugAnswer::Cancel;
    QLabel* m_texts[4];
    QLineEdit* m_variable;
    QPushButton* m_show_var;
    QPushButton* m_next;
    QPushButton* m_run;
    QPushButton* m_cancel;
};

} // namespace host::qt
