/*
 * Answers each dialog request with a stock Qt window and turns the user's choice into the
 * platform's answer types. Text crosses in both directions as Latin-1, one byte per character. The
 * message, input and debug boxes run a nested event loop and return once closed, while display_box
 * pumps events itself until its time is up, it is cancelled or its window goes.
 */
#include "apps/newlark/stand_in_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace newlark {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

int StandInDialogs::message_box(platform::Owner owner, std::string_view text, std::string_view caption,
                                unsigned style)
{
    namespace mb = platform::mb;
    namespace button = platform::button;
    QMessageBox box(owner == platform::Owner::MainWindow ? m_main : nullptr);
    box.setWindowTitle(latin1(caption));
    box.setText(latin1(text));
    // The icon is chosen by bits 4 to 7 of the style; any other value there leaves the box without
    // one.
    switch (style & 0xF0) {
    case mb::IconHand: box.setIcon(QMessageBox::Critical); break;
    case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
    case mb::IconExclamation: box.setIcon(QMessageBox::Warning); break;
    default: break;
    }
    // A pointer stays null when the style has no such button, and the tests after exec rely on
    // that.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (style & mb::ButtonMask) {
    case mb::OkCancel:
        ok = box.addButton(QMessageBox::Ok);
        cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(ok);
        break;
    case mb::YesNoCancel:
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(yes);
        break;
    default: ok = box.addButton(QMessageBox::Ok); break;
    }
    box.exec();
    QAbstractButton* chosen = box.clickedButton();
    // If nothing was clicked, chosen is null and equals every button that was never added. Without
    // the second half of the test, an OkCancel box would then answer Yes.
    if (chosen == yes && yes) return button::Yes;
    if (chosen == no && no) return button::No;
    if (chosen == cancel && cancel) return button::Cancel;
    if (!chosen && cancel) return button::Cancel;
    return button::Ok;
}

platform::LineAnswer StandInDialogs::ask_line(std::string_view title, std::string_view prompt, std::string_view initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_main, latin1(title), latin1(prompt), QLineEdit::Normal,
                                               latin1(initial), &ok);
    return {ok, text.toLatin1().toStdString()};
}

platform::ListAnswer StandInDialogs::item_select(std::string_view title, const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& i : items) list << latin1(i);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_main, latin1(title), QString(), list, 0, false, &ok);
    // getItem hands back a text even when cancelled, so ok decides between the zero-based index
    // and -1.
    return {ok, ok ? static_cast<int>(list.indexOf(chosen)) : -1};
}

platform::ListAnswer StandInDialogs::text_box(std::string_view title, const std::vector<std::string>& lines)
{
    return item_select(title, lines);
}

bool StandInDialogs::display_box(const platform::DisplayBox& box, const std::function<bool()>& cancel_requested)
{
    QWidget w(nullptr, Qt::Dialog);
    w.setWindowTitle(latin1(box.title));
    // The window takes ownership of the layout and label, so both go when w leaves scope.
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(latin1(box.text)));
    if (box.visible) w.show();
    QElapsedTimer timer;
    timer.start();
    // Visibility counts only for a box that was shown; a hidden one would otherwise end the wait
    // at once.
    while (timer.elapsed() < box.seconds * 1000LL && !cancel_requested() && (!box.visible || w.isVisible()))
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return true;
}

platform::DebugAnswer StandInDialogs::debug_step(const platform::DebugView& view, platform::DialogRect&)
{
    QMessageBox box(m_main);
    box.setWindowTitle("DEBUG");
    box.setText(latin1(view.last_statement + "\n" + view.value_line + "\n" + view.error_line + "\n" +
                       view.next_statement));
    QPushButton* next = box.addButton("&Next", QMessageBox::AcceptRole);
    QPushButton* run = box.addButton("&Run", QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(next);
    box.exec();
    // Next and Run share a role, so the button pointer tells them apart; whatever else closes the
    // box means Cancel.
    if (box.clickedButton() == next) return platform::DebugAnswer::Next;
    if (box.clickedButton() == run) return platform::DebugAnswer::Run;
    return platform::DebugAnswer::Cancel;
}

void StandInDialogs::beep() { QApplication::beep(); }

} // namespace newlark
