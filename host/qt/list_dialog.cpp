#include "host/qt/list_dialog.h"

#include "host/qt/dialog_template.h"
#include "host/qt/text_codec.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace host::qt {

namespace {

// The list box: while no line is selected, Down and Up select the current line (the first, as
// the list opens) instead of stepping past it, so that the first Down lands on the first line.
class LineList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool step = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
        if (step && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() && count() > 0) {
            setCurrentRow(std::max(currentRow(), 0), QItemSelectionModel::ClearAndSelect);
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

} // namespace

ListDialog::ListDialog(QWidget* owner, const DisplayFont& font, ListTemplate which, std::string_view title,
                       const std::vector<std::string>& lines)
    : QDialog(owner, DialogFrame), m_list(new LineList(this)), m_ok(new QPushButton(QStringLiteral("&OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(from_script(title));
    if (which == ListTemplate::TextBox) {
        size_dialog(*this, font, 202, 175);
        place(*m_list, font, 2, 0, 198, 146);
        place(*m_ok, font, 32, 155, 40, 14);
        place(*m_cancel, font, 129, 155, 40, 14);
    } else {
        size_dialog(*this, font, 138, 145);
        place(*m_list, font, 2, 1, 134, 114);
        place(*m_ok, font, 19, 124, 30, 14);
        place(*m_cancel, font, 89, 124, 30, 14);
    }
    m_list->setObjectName(QStringLiteral("lines"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setUniformItemSizes(true);
    // Tabs and other control characters are shown as they are, not expanded.
    for (const std::string& line : lines) m_list->addItem(from_script(line));

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        accept();
    });
    setTabOrder(m_list, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_list->setFocus();
}

// Single selection leaves at most one item here. OK stays enabled with nothing selected, as on an
// empty list, so -1 can follow an accepted dialog too.
int ListDialog::selected() const
{
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : m_list->row(items.front());
}

} // namespace host::qt
