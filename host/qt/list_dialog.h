// The list dialogs: the text-file viewer of "textbox" (TEXTBOXDLG) and the pick-list of
// "itemselect" (ITEMSELECTDLG). A list in the order given, OK and Cancel; OK or a double
// click on a line closes it with the selected line.
#pragma once
#include "host/qt/display_font.h"

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QListWidget;
class QPushButton;

namespace host::qt {

enum class ListTemplate { TextBox, ItemSelect };

class ListDialog : public QDialog {
    Q_OBJECT
public:
    ListDialog(QWidget* owner, const DisplayFont& font, ListTemplate which, std::string_view title,
               const std::vector<std::string>& lines);

    // The selected line's index, or -1 when none is selected.
    int selected() const;

    QListWidget* list() const { return m_list; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

private:
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace host::qt
