// The Qt dialogs as the user meets them: texts, buttons, defaults, Escape, answers, sizes
// and places, and input switched on while they wait.
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/user_dialogs.h"
#include "tests/qt/qt_script_fixture.h"
#include "tests/support/timer_phase.h"

#include "host/qt/debug_dialog.h"
#include "host/qt/display_box.h"
#include "host/qt/line_dialog.h"
#include "host/qt/list_dialog.h"
#include "host/qt/message_box.h"
#include "host/qt/qt_dialogs.h"
#include "host/qt/screen_place.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using platform::button::Cancel;
using platform::button::No;
using platform::button::Ok;
using platform::button::Yes;
namespace mb = platform::mb;

// Acts on the first modal box or dialog that opens, as the user would. If none opens within
// five seconds, or the one acted on is still open five seconds later, the test fails and
// every window is closed so that it does not hang.
void when_shown(std::function<void(QWidget*)> act)
{
    // The timer and clock live on the heap because this function returns before the dialog opens;
    // the polling happens later, inside the event loop of the blocking dialog call. Both ways out
    // of the lambda release them, the timer through deleteLater() because the lambda is running
    // from that timer's own signal.
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            // Polling stops before act runs. act may spin the event loop, as settled_frame does,
            // or arm another when_shown, and a timer still ticking would then act on the same
            // widget a second time.
            poll->stop();
            poll->deleteLater();
            delete clock;
            // The dialog is usually destroyed long before the five-second check fires, perhaps
            // during a later test. QPointer becomes null at that moment, so the check neither
            // touches a dead widget nor reports one that closed in time.
            QPointer<QWidget> acted(w);
            act(w);
            QTimer::singleShot(5000, [acted] {
                if (acted && acted->isVisible()) {
                    ADD_FAILURE() << "the box or dialog did not close";
                    QApplication::closeAllWindows();
                }
            });
        } else if (clock->elapsed() > 5000) {
            ADD_FAILURE() << "no box or dialog opened";
            poll->stop();
            poll->deleteLater();
            delete clock;
            QApplication::closeAllWindows();
        }
    });
    poll->start(10);
}

// The frame of a window is known only once the window system has framed it, and a dialog
// places its frame again then: a placement is read once it is where it should be, or after
// five seconds (and then found wrong).
QRect settled_frame(QWidget* w, const std::function<bool(const QRect&)>& placed)
{
    // qWaitFor keeps processing events, so the window system's framing and the dialog's own second
    // placement can happen while the caller is still inside its act. The result is dropped because
    // a timeout shows itself in the frame returned, which the caller compares.
    static_cast<void>(QTest::qWaitFor([&] { return placed(w->frameGeometry()); }, 5000));
    return w->frameGeometry();
}

template <class T> T* child(QWidget* w, const char* name = nullptr)
{
    T* c = name ? w->findChild<T*>(QString::fromLatin1(name)) : w->findChild<T*>();
    // This is EXPECT and not ASSERT because the ASSERT macros return without a value, which a
    // function that returns a pointer cannot do.
    EXPECT_NE(c, nullptr) << (name ? name : "child");
    return c;
}

QPushButton* button_named(QWidget* w, const QString& text)
{
    // text() keeps the ampersand of the mnemonic and the comparison is case-sensitive, so callers
    // must pass the exact label: "&Ok" for the line dialog but "&OK" for the list dialogs.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Types characters as a keyboard would, each one a key press carrying its text.
void type_text(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        // A line edit inserts the text an event carries, whatever its key code, so characters with
        // no key of their own, such as U+4E2D, can be typed as well. The loop sends one QChar at a
        // time, which suits the texts used here; a character beyond U+FFFF would arrive as two
        // halves. sendEvent() delivers at once, so the field has changed when the function
        // returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// input is declared before dialogs because dialogs is constructed with it: members are built in
// this order and destroyed in reverse, so input is there for the whole life of dialogs. Tests
// switch input on and off directly and read it back while a dialog waits.
struct QtDialogsTest : testing::Test {
    platform::MemoryInput input;
    host::qt::QtDialogs dialogs{input};
};

// ---- message boxes ----------------------------------------------------------------------

TEST_F(QtDialogsTest, MessageBoxesShowTheirButtonsIconsAndDefaults)
{
    // A box with Ok alone answers Ok to Escape as well, while a box that has Cancel answers
    // Cancel. The last row gives its style as the plain number 0x31 and expects the same buttons,
    // icon and answers as the "pause" row, which is built from the named constants.
    struct Case {
        const char* name;
        unsigned style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button;
        QMessageBox::Icon icon;
        int on_enter, on_escape;
    } cases[] = {
        {"message", mb::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, Ok, Ok},
        {"pause", mb::OkCancel | mb::IconExclamation, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Warning, Ok, Cancel},
        {"askyesno", mb::YesNoCancel | mb::IconQuestion, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, QMessageBox::Question, Yes, Cancel},
        {"error report", mb::IconHand, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, Ok, Ok},
        {"warning report", 0x31, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Warning, Ok,
         Cancel},
    };
    for (const Case& c : cases) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The key press closes the box and fixes its answer, so a new box is made for each
            // key. It is shown without exec(): keyClick delivers the key directly, and the answer
            // can be read on the lines that follow without an event loop.
            host::qt::MessageBox box(nullptr, "Text", "Caption", c.style);
            EXPECT_EQ(box.standardButtons(), c.buttons) << c.name;
            EXPECT_EQ(box.standardButton(box.defaultButton()), c.default_button) << c.name;
            EXPECT_EQ(box.icon(), c.icon) << c.name;
            box.show();
            QTest::keyClick(&box, static_cast<Qt::Key>(key));
            EXPECT_FALSE(box.isVisible()) << c.name;
            EXPECT_EQ(box.answer(), key == Qt::Key_Return ? c.on_enter : c.on_escape) << c.name;
        }
    }
}

TEST_F(QtDialogsTest, MessageBoxAnswersWithTheButtonClicked)
{
    struct Case { unsigned style; QMessageBox::StandardButton click; int code; } cases[] = {
        {mb::YesNoCancel, QMessageBox::No, No},
        {mb::YesNoCancel, QMessageBox::Cancel, Cancel},
        {mb::YesNoCancel, QMessageBox::Yes, Yes},
        {mb::OkCancel, QMessageBox::Cancel, Cancel},
    };
    for (const Case& c : cases) {
        // The click has to be arranged before message_box is called, because that call returns
        // only when the box has closed. The poll behind when_shown fires inside the box's own
        // event loop.
        when_shown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failed ASSERT leaves just this lambda, not the test. The box then stays open until
            // the five-second check in when_shown closes it and message_box can return.
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(c.click), Qt::LeftButton);
        });
        EXPECT_EQ(dialogs.message_box(platform::Owner::None, "Go on?", "Question", c.style), c.code);
    }
}

TEST_F(QtDialogsTest, MessageBoxShowsTheTextAsPlainLinesAndTheCaption)
{
    // Message 504 holds a CR LF; a script's text is never taken as markup.
    host::qt::MessageBox box(nullptr, "Menu file missing\r\nSee <b>docs</b> & \xE9t\xE9", "NewLark", mb::Ok);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("NewLark"));
    // Three conversions meet in this text: CR LF becomes a single line feed, the bytes E9, which
    // are not UTF-8 here, become U+00E9, and both the tags and the ampersand stay as written.
    EXPECT_EQ(box.text(), QStringLiteral("Menu file missing\nSee <b>docs</b> & \u00e9t\u00e9"));
    // The format is checked apart from the text because text() returns the same string either way.
    // Qt's default, AutoText, would take the <b> for markup and show the word in bold without the
    // tags.
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
}

TEST_F(QtDialogsTest, OwnedAndSystemModalBoxes)
{
    QWidget main;
    main.show();
    dialogs.set_main_window(&main);
    // The three boxes that follow differ in owner and style: a main-window owner gives a
    // window-modal child, no owner gives a box without a parent, and SystemModal gives an
    // application-modal box that stays on top, even though its owner is again the main window.
    when_shown([&](QWidget* w) {
        EXPECT_EQ(w->parentWidget(), &main);
        EXPECT_EQ(w->windowModality(), Qt::WindowModal);
        QTest::keyClick(w, Qt::Key_Return);
    });
    dialogs.message_box(platform::Owner::MainWindow, "a", "b", mb::OkCancel);
    when_shown([&](QWidget* w) {
        EXPECT_EQ(w->parentWidget(), nullptr);
        QTest::keyClick(w, Qt::Key_Return);
    });
    dialogs.message_box(platform::Owner::None, "a", "b", mb::Ok);
    when_shown([&](QWidget* w) {
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::keyClick(w, Qt::Key_Return);
    });
    dialogs.message_box(platform::Owner::MainWindow, "Cannot run selected file: X", "NewLark", mb::Ok | mb::SystemModal);
    // A main window that is an icon owns no box: the box would be hidden with it.
    main.showMinimized();
    when_shown([&](QWidget* w) {
        EXPECT_EQ(w->parentWidget(), nullptr);
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.message_box(platform::Owner::MainWindow, "a", "b", mb::OkCancel), Ok);
}

// ---- input on while waiting ---------------------------------------------------------------

TEST_F(QtDialogsTest, InputIsOnWhileEachWaitsAndAsBeforeAfterwards)
{
    const std::vector<std::string> lines{"one", "two"};
    // The position in this array is the number printed as "box n" on failure: 0 is the message
    // box, 1 ask_line, 2 item_select, 3 text_box and 4 the debug dialog.
    const std::function<void()> shows[] = {
        [&] { dialogs.message_box(platform::Owner::None, "t", "c", mb::Ok); },
        [&] { dialogs.ask_line("t", "p", "d"); },
        [&] { dialogs.item_select("t", lines); },
        [&] { dialogs.text_box("t", lines); },
        [&] {
            platform::DialogRect rect;
            dialogs.debug_step(platform::DebugView{}, rect);
        },
    };
    // Both starting states are needed. Starting from off shows that the dialog switches input on
    // and then off again; starting from on shows that it restores the earlier state instead of
    // simply switching input off.
    for (bool before : {false, true}) {
        int n = 0;
        for (const auto& show : shows) {
            input.enable(before);
            bool during = !before;
            when_shown([&](QWidget* w) {
                during = input.enabled();
                // Escape ends each of the five kinds, so one action serves the whole array. The
                // state must be sampled before the key is sent, since closing the dialog puts
                // input back.
                QTest::keyClick(w, Qt::Key_Escape);
            });
            show();
            EXPECT_TRUE(during) << "box " << n;
            EXPECT_EQ(input.enabled(), before) << "box " << n;
            ++n;
        }
        // The display box and the hidden box of "delay".
        for (bool visible : {true, false}) {
            input.enable(before);
            bool during = !before;
            platform::DisplayBox box{1, visible, "t", "x", 7, 3};
            // The display box is given a function that it polls during its wait, and a true result
            // ends that wait. The poll itself can therefore sample the input state, which also
            // works for the hidden box, where there is no window for when_shown to find.
            dialogs.display_box(box, [&] {
                during = input.enabled();
                return true; // ends the wait at once
            });
            EXPECT_TRUE(during);
            EXPECT_EQ(input.enabled(), before);
        }
    }
}

// ---- askline --------------------------------------------------------------------------------

TEST_F(QtDialogsTest, AsklineShowsPromptAndDefaultAndAnswersWithTheEditField)
{
    host::qt::LineDialog d(nullptr, dialogs.font(), "Baylark asks", "Your name?", std::string(300, 'x'));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Baylark asks"));
    EXPECT_EQ(d.prompt_label()->text(), QStringLiteral("Your name?"));
    EXPECT_EQ(d.edit()->text().size(), 256) << "a 300-character default shows its first 256";
    EXPECT_TRUE(d.ok_button()->isDefault());
    EXPECT_EQ(d.ok_button()->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(d.cancel_button()->text(), QStringLiteral("&Cancel"));
    d.show();
    d.edit()->clear();
    // Of the 300 typed characters the first 256 are taken and the other 44 are refused. These are
    // one-byte characters, so here the byte limit and the character count agree; the next test
    // separates them.
    QTest::keyClicks(d.edit(), QString(300, QLatin1Char('y')));
    EXPECT_EQ(d.edit()->text().size(), 256) << "the edit field refuses more than 256 characters";
    // The script's texts are UTF-8: every character is taken, CJK too.
    d.edit()->clear();
    type_text(d.edit(), QStringLiteral("caf\u00e9\u20ac! \u4e2d\u6587"));
    EXPECT_EQ(d.text(), "caf\xC3\xA9\xE2\x82\xAC! \xE4\xB8\xAD\xE6\x96\x87");
}

// The limit counts the script's bytes: what is typed or pasted past it is cut before the first
// character that would not fit whole, and the rest of the field stays.
TEST_F(QtDialogsTest, AsklineLimitsTheAnswerTo256BytesAtACharacter)
{
    const std::string u_umlaut = "\xC3\xBC";
    std::string full = "x";
    for (int i = 0; i < 127; ++i) full += u_umlaut; // 255 bytes
    host::qt::LineDialog d(nullptr, dialogs.font(), "T", "P", full + u_umlaut);
    // The full default is 1 + 128 * 2 = 257 bytes, one too many. Cutting at exactly 256 would
    // leave half of the last character, so the whole character goes and 255 bytes remain.
    EXPECT_EQ(d.text(), full) << "the default is cut before the character that would end past 256 bytes";
    d.show();
    // The cursor goes to the end with nothing selected. If the default were still selected, typing
    // would replace it and the limit would not be reached.
    d.edit()->end(false);
    // 255 + 3 = 258 bytes is past the limit, so the character is refused whole and the field stays
    // as it was.
    type_text(d.edit(), QStringLiteral("\u4e2d"));
    EXPECT_EQ(d.text(), full) << "three more bytes do not fit";
    // 255 + 1 = 256 bytes: the limit itself is still allowed.
    QTest::keyClicks(d.edit(), QStringLiteral("y"));
    EXPECT_EQ(d.text(), full + "y") << "one more byte does";

    d.edit()->setText(QStringLiteral("ab"));
    d.edit()->setCursorPosition(1);
    QApplication::clipboard()->setText(QString(300, QChar(0x6587)));
    // The cursor stands between "a" and "b", which take 2 of the 256 bytes. The 254 left hold 84
    // characters of three bytes, 252 in all, so the text ends at 254 bytes with two unused. The
    // pasted text is what gets shortened, not the "b" after it.
    d.edit()->paste();
    const std::string text = d.text();
    EXPECT_EQ(text.size(), 254u) << "84 pasted characters of three bytes and the two kept";
    EXPECT_EQ(text.front(), 'a');
    EXPECT_EQ(text.back(), 'b') << "the text after the cursor stays";

    // A default of bytes that are not UTF-8 goes back as it was when left unchanged.
    host::qt::LineDialog raw(nullptr, dialogs.font(), "T", "P", "M\xFCll");
    EXPECT_EQ(raw.edit()->text(), QStringLiteral("M\u00fcll"));
    // The field displays U+00FC, yet the answer is the original single byte FC and not its UTF-8
    // form C3 BC. Re-encoding the field's contents would change a default that the user never
    // touched.
    EXPECT_EQ(raw.text(), "M\xFCll");
}

TEST_F(QtDialogsTest, AsklineOkEnterAndCancel)
{
    when_shown([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "answer");
        EXPECT_EQ(edit->text(), QStringLiteral("default"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("typed"));
        QTest::keyClick(edit, Qt::Key_Return); // Enter presses OK
    });
    platform::LineAnswer a = dialogs.ask_line("T", "P", "default");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, "typed");

    when_shown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    a = dialogs.ask_line("T", "P", "default");
    EXPECT_FALSE(a.ok);

    when_shown([](QWidget* w) { QTest::mouseClick(button_named(w, QStringLiteral("&Cancel")), Qt::LeftButton); });
    EXPECT_FALSE(dialogs.ask_line("T", "P", "default").ok);

    // Ok without any typing answers with the default text, so a script cannot tell an accepted
    // default from the same text typed in.
    when_shown([](QWidget* w) { QTest::mouseClick(button_named(w, QStringLiteral("&Ok")), Qt::LeftButton); });
    a = dialogs.ask_line("T", "P", "default");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, "default");
}

TEST_F(QtDialogsTest, DialogsAreCentredOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint at, expected;
    // The whole frame is centred, title bar included, not just the client area. The screen's own
    // origin is added because a primary screen need not start at 0, 0 on a desktop with several
    // monitors.
    const auto centred = [&](const QRect& f) {
        return f.topLeft() == QPoint(screen.x() + (screen.width() - f.width()) / 2,
                                     screen.y() + (screen.height() - f.height()) / 2);
    };
    when_shown([&](QWidget* w) {
        const QRect f = settled_frame(w, centred);
        at = f.topLeft();
        // The target is worked out from the frame as it was finally read, since its size depends
        // on the dialog and on the window system's decoration. Both points are kept in variables
        // of the test because the widget is no longer open when they are compared.
        expected = QPoint(screen.x() + (screen.width() - f.width()) / 2, screen.y() + (screen.height() - f.height()) / 2);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialogs.ask_line("T", "P", "");
    EXPECT_EQ(at, expected);
    when_shown([&](QWidget* w) {
        const QRect f = settled_frame(w, centred);
        at = f.topLeft();
        expected = QPoint(screen.x() + (screen.width() - f.width()) / 2, screen.y() + (screen.height() - f.height()) / 2);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialogs.item_select("T", {"a"});
    EXPECT_EQ(at, expected);
}

TEST_F(QtDialogsTest, TemplatesAreSizedInDialogUnitsOfTheDisplayFont)
{
    // Expected sizes go through the cell of the font in use, so the test holds whatever font the
    // machine provides. With a cell of 8 x 16, for example, the line dialog's 175 x 78 units are
    // 350 x 156 pixels and its edit field of 164 x 12 units is 328 x 24. size() leaves out the
    // window frame, so decoration does not matter.
    const platform::CharCell cell = dialogs.font().cell;
    host::qt::LineDialog line(nullptr, dialogs.font(), "t", "p", "");
    EXPECT_EQ(line.size(), QSize(platform::dialog_x(175, cell), platform::dialog_y(78, cell)));
    EXPECT_EQ(line.edit()->geometry(), QRect(platform::dialog_x(5, cell), platform::dialog_y(41, cell),
                                             platform::dialog_x(164, cell), platform::dialog_y(12, cell)));
    host::qt::ListDialog text(nullptr, dialogs.font(), host::qt::ListTemplate::TextBox, "t", {});
    // The two templates share a class but not a size: with a cell of 8 x 16 the text box is 404 x
    // 350 pixels and the item selector 276 x 290.
    EXPECT_EQ(text.size(), QSize(platform::dialog_x(202, cell), platform::dialog_y(175, cell)));
    host::qt::ListDialog items(nullptr, dialogs.font(), host::qt::ListTemplate::ItemSelect, "t", {});
    EXPECT_EQ(items.size(), QSize(platform::dialog_x(138, cell), platform::dialog_y(145, cell)));
    EXPECT_EQ(items.list()->geometry().width(), platform::dialog_x(134, cell));
}

// ---- textbox and itemselect ----------------------------------------------------------------

TEST_F(QtDialogsTest, ListDialogKeepsTheOrderAndAnswersWithTheSelectedLine)
{
    host::qt::ListDialog d(nullptr, dialogs.font(), host::qt::ListTemplate::ItemSelect, "Pick", {"b", "a", "", "c\tx"});
    // The empty third line must keep its own row. The answer is a row number that the caller uses
    // as an index into its own lines, so dropping or sorting a line would make it point at the
    // wrong one.
    ASSERT_EQ(d.list()->count(), 4);
    EXPECT_EQ(d.list()->item(0)->text(), QStringLiteral("b")) << "the list is not sorted";
    EXPECT_EQ(d.list()->item(2)->text(), QString());
    EXPECT_EQ(d.list()->item(3)->text(), QStringLiteral("c\tx"));
    EXPECT_EQ(d.selected(), -1) << "nothing is selected when it opens";
    EXPECT_TRUE(d.ok_button()->isDefault());
}

// Nothing is current when a list opens: the first Down, or Up, lands on the first line.
TEST_F(QtDialogsTest, TheFirstDownLandsOnTheFirstLine)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        int answer;
    };
    // Up also lands on row 0, because there is no current line to move up from, and End goes to
    // row 2, the last of three. With no key at all, Enter still counts as OK but the answer is -1.
    const Case cases[] = {
        {"Down", {Qt::Key_Down}, 0},
        {"Down, Down", {Qt::Key_Down, Qt::Key_Down}, 1},
        {"Up", {Qt::Key_Up}, 0},
        {"End", {Qt::Key_End}, 2},
        {"no key", {}, -1},
    };
    const std::vector<std::string> lines{"one", "two", "three"};
    for (const bool textbox : {false, true})
        for (const Case& c : cases) {
            when_shown([&](QWidget* w) {
                w->activateWindow();
                // focusWidget() is null until the application has an active window, so the keys
                // would have no target without this wait.
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
                // The keys go where the focus is, as the keyboard's do.
                for (Qt::Key k : c.keys) QTest::keyClick(QApplication::focusWidget(), k);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            const platform::ListAnswer a = textbox ? dialogs.text_box("Lines", lines) : dialogs.item_select("Pick", lines);
            EXPECT_TRUE(a.ok) << c.name;
            EXPECT_EQ(a.selected, c.answer) << c.name << (textbox ? " in textbox" : " in itemselect");
        }
}

TEST_F(QtDialogsTest, ListDialogOkDoubleClickAndCancel)
{
    // The empty entry counts as a row, which puts "gamma" at 3 and not at 2.
    const std::vector<std::string> items{"alpha", "beta", "", "gamma"};
    // OK with nothing selected.
    when_shown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    platform::ListAnswer a = dialogs.item_select("T", items);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.selected, -1);
    // A click on a line, then OK.
    when_shown([](QWidget* w) {
        auto* list = child<QListWidget>(w, "lines");
        // The click is sent to the viewport because that is the widget which receives a list's
        // mouse events, and visualItemRect() gives its rectangle in viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTest::mouseClick(button_named(w, QStringLiteral("&OK")), Qt::LeftButton);
    });
    a = dialogs.item_select("T", items);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.selected, 1);
    // A double click on a line chooses it.
    when_shown([](QWidget* w) {
        auto* list = child<QListWidget>(w, "lines");
        const QPoint p = list->visualItemRect(list->item(3)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        // A real double click begins with an ordinary click, so one is sent first. The double
        // click alone closes the dialog with OK; no button is pressed.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    });
    a = dialogs.text_box("T", items);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.selected, 3);
    // Keys: Down selects, Enter is OK.
    when_shown([](QWidget* w) {
        auto* list = child<QListWidget>(w, "lines");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    a = dialogs.item_select("T", items);
    EXPECT_TRUE(a.ok);
    // Here it is enough that the keys select some line and that Enter pressed in the list acts as
    // OK; TheFirstDownLandsOnTheFirstLine pins the exact rows.
    EXPECT_GE(a.selected, 0);
    // Cancel, and Escape.
    when_shown([](QWidget* w) { QTest::mouseClick(button_named(w, QStringLiteral("&Cancel")), Qt::LeftButton); });
    EXPECT_FALSE(dialogs.text_box("T", items).ok);
    when_shown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.item_select("T", items).ok);
}

// ---- the script functions over the Qt dialogs ------------------------------------------------

using ScriptOverQt = qt_testing::QtScriptFixture<qt_testing::QtService::Dialogs>;

TEST_F(ScriptOverQt, TextboxShowsTheFileAndReturnsTheChosenLine)
{
    // The file covers three cases at once: line ends of CR LF that must not show in the list, a
    // line of 300 characters that is cut to 254, and a last line without a line end that still
    // counts, which makes four lines.
    mem.files.add("C:\\NOTES.TXT", "first\r\nsecond\r\n" + std::string(300, 'z') + "\r\nlast");
    std::vector<QString> shown;
    when_shown([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Notes"));
        auto* list = child<QListWidget>(w, "lines");
        for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text());
        list->setCurrentRow(1);
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_TRUE(run("x = textbox('Notes', 'C:\\NOTES.TXT')"));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2].size(), 254);
    EXPECT_EQ(shown[3], QStringLiteral("last"));
    EXPECT_EQ(var("x"), "second");

    // A missing file does not fail the script. The dialog opens with the message and the path as
    // its two lines, and picking the first returns the message text like any other chosen line, so
    // the run succeeds.
    when_shown([&](QWidget* w) {
        auto* list = child<QListWidget>(w, "lines");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Error opening/finding file:"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("C:\\MISSING.TXT"));
        list->setCurrentRow(0);
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_TRUE(run("y = textbox('Notes', 'C:\\MISSING.TXT')"));
    EXPECT_EQ(var("y"), "Error opening/finding file:");
}

TEST_F(ScriptOverQt, ItemselectAsklineAndAskyesno)
{
    when_shown([](QWidget* w) {
        auto* list = child<QListWidget>(w, "lines");
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(2)->text(), QString());
        list->setCurrentRow(3);
        QTest::keyClick(w, Qt::Key_Return);
    });
    // The list 'a|b||c|' splits into "a", "b", an empty item and "c": two separators in a row make
    // an empty item, but the one at the end adds none. Row 3 is therefore "c".
    EXPECT_TRUE(run("pick = itemselect('Choose', 'a|b||c|', '|')"));
    EXPECT_EQ(var("pick"), "c");

    when_shown([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "answer");
        edit->setText(QStringLiteral("\u00c5ngstr\u00f6m"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(run("name = askline('Ask', 'Name?', 'nobody')"));
    EXPECT_EQ(var("name"), "\xC3\x85ngstr\xC3\xB6m") << "typed text comes back as UTF-8";

    when_shown([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Really?"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Sure"));
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_TRUE(run("answer = askyesno('Sure', 'Really?')"));
    EXPECT_EQ(var("answer"), "0");

    when_shown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Two statements are run so that the end of the script can be seen: Escape makes run() return
    // false, and the assignment after askline is not carried out.
    EXPECT_FALSE(run("gone = askline('Ask', 'Name?', '')\nafter = 1"));
    EXPECT_EQ(var("after"), "<undefined>") << "Cancel ends the run";
}

// A key that types no character.
void key_without_text(QWidget* w, Qt::Key key)
{
    // With no text argument the event's text is empty. The display box cases below use this for
    // Shift and the arrow, which must leave the box open.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// ---- the display box ---------------------------------------------------------------------

TEST_F(QtDialogsTest, DisplayBoxSizeTitleLinesAndTime)
{
    const platform::DisplayBox box = library::make_display_box(3, "T", "ab\r\ncdef", true);
    host::qt::DisplayBoxWindow w(box, dialogs.font());
    const platform::CharCell cell = dialogs.font().cell;
    // For two lines, the longer of four characters, the window measures 11 cells by 4. It is
    // checked in cells, not pixels, so that it holds for whatever display font is found.
    EXPECT_EQ(w.size(), QSize(11 * cell.width, 4 * cell.height));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("T"));
    EXPECT_EQ(w.lines(), (QStringList{QStringLiteral("ab"), QStringLiteral("cdef")}));
    EXPECT_TRUE(w.start());
    // The box is given its time in seconds and counts it in milliseconds: 3 becomes 3000.
    EXPECT_EQ(w.period_ms(), 3000);
    EXPECT_TRUE(w.running());
}

TEST_F(QtDialogsTest, DisplayBoxClosesOnACharacterKeyOrALeftClick)
{
    struct Case { const char* name; std::function<void(QWidget*)> act; bool closes; } cases[] = {
        {"character key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, true},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, true},
        {"Shift", [](QWidget* w) { key_without_text(w, Qt::Key_Shift); }, false},
        {"arrow", [](QWidget* w) { key_without_text(w, Qt::Key_Left); }, false},
        {"left click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, true},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }, false},
    };
    for (const Case& c : cases) {
        QObject scope; // ends the timers of this case with it
        // display_box blocks until its wait ends, so the action is scheduled beforehand and fires
        // inside that wait. The window is looked up when the timer fires, because it does not
        // exist yet at this point.
        QTimer::singleShot(50, &scope, [&] {
            host::qt::DisplayBoxWindow* w = dialogs.display_window();
            ASSERT_NE(w, nullptr) << c.name;
            EXPECT_TRUE(w->isVisible());
            c.act(w);
        });
        bool cancel = false;
        QTimer::singleShot(1000, &scope, [&] { cancel = true; }); // a box that stays is left by a cancel
        EXPECT_TRUE(dialogs.display_box(library::make_display_box(15, "Shown", "Hello", true), [&] { return cancel; }));
        // The flag tells how the wait ended. When the action closes the box, the call returns well
        // before the cancel timer's 1000 ms and the flag stays false; otherwise that timer sets
        // it. The box's own 15 seconds are long enough not to interfere.
        EXPECT_EQ(cancel, !c.closes) << c.name;
        // A cancelled wait leaves its window open, so display_window() is still set after the
        // Shift, arrow and right-click cases. The next display_box call replaces that window.
        EXPECT_EQ(dialogs.display_window() == nullptr, c.closes) << c.name;
    }
}

TEST_F(QtDialogsTest, DisplayBoxClosesAfterItsTimeAndIsCentred)
{
    QObject scope; // ends the timers with the test
    QElapsedTimer clock;
    clock.start();
    QPoint at, expected;
    // The place is sampled at 200 ms, while the box of one second is still open, since the window
    // is gone once display_box returns.
    QTimer::singleShot(200, &scope, [&] {
        host::qt::DisplayBoxWindow* w = dialogs.display_window();
        ASSERT_NE(w, nullptr);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        at = w->frameGeometry().topLeft();
        expected = QPoint((screen.width() - w->frameGeometry().width()) / 2,
                          (screen.height() - w->frameGeometry().height()) / 2) + screen.topLeft();
    });
    bool late = false;
    // The ten-second cancel is just a way out if the box's timer fails: the test then reports late
    // instead of hanging.
    QTimer::singleShot(10000, &scope, [&] { late = true; });
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(1, "One second", "x", true), [&] { return late; }));
    EXPECT_FALSE(late) << "the timer closes the box";
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(dialogs.display_window(), nullptr);
    EXPECT_EQ(at, expected);
}

TEST_F(QtDialogsTest, CancelEndsTheWaitAndTheBoxStaysUntilItCloses)
{
    QObject scope; // ends the timers with the test
    int polls = 0;
    // The first poll gives 1 > 1, false, and lets the wait go on; the second gives 2 > 1, true,
    // and ends it. The box has nearly all of its 15 seconds left, so it must still be visible
    // afterwards.
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(15, "Stays", "x", true), [&] { return ++polls > 1; }));
    host::qt::DisplayBoxWindow* left = dialogs.display_window();
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible());
    // Its late closing reaches no one; a new box replaces one still open.
    QPointer<host::qt::DisplayBoxWindow> old(left);
    // display_window() is called when the timer fires, not now, so the key reaches the new box and
    // not the one left from the first call.
    QTimer::singleShot(50, &scope, [&] { QTest::keyClick(dialogs.display_window(), Qt::Key_X); });
    bool late = false;
    QTimer::singleShot(3000, &scope, [&] { late = true; });
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(15, "Next", "y", true), [&] { return late; }));
    EXPECT_FALSE(late);
    // An object released with deleteLater() lives until its deferred-delete event is handled.
    // Sending those events here settles the matter, so the next check does not depend on whether
    // an event loop has already done it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(QtDialogsTest, DelaysHiddenBoxWaitsItsTimeWithoutAWindow)
{
    QObject scope; // ends the timers with the test
    // topLevelWidgets() lists hidden windows too, so the comparison would also notice a window
    // that was created but not shown.
    const int before = QApplication::topLevelWidgets().size();
    QElapsedTimer clock;
    clock.start();
    // -1 cannot equal a count of widgets, so the later comparison also fails if the sampling timer
    // did not run.
    int windows = -1;
    QTimer::singleShot(100, &scope, [&] { windows = QApplication::topLevelWidgets().size(); });
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(1, "Delay Error", "Press key to continue", false),
                                    [] { return false; }));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(windows, before) << "the hidden box shows nothing";
    // The cancel request cuts it short.
    clock.restart();
    bool cancel = false;
    QTimer::singleShot(100, &scope, [&] { cancel = true; });
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(15, "Delay Error", "", false), [&] { return cancel; }));
    // The box would last 15 seconds by itself, so a return within ten proves that the cancel
    // request ended it. The wide margin allows for a slow machine.
    EXPECT_LT(clock.elapsed(), 10000);
}

// The display box and the wait of "delay" never end before their time, even where a coarse
// timer would end them at the round second before it.
TEST_F(QtDialogsTest, TimedBoxesNeverEndEarly)
{
    QObject scope; // ends the timers with the test
    {
        host::qt::DisplayBoxWindow w(library::make_display_box(1, "One second", "x", true), dialogs.font());
        QEventLoop loop;
        QObject::connect(&w, &host::qt::DisplayBoxWindow::closed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &scope, [&] { loop.quit(); });
        // The wait for the phase comes after the window and loop are built and directly before the
        // clock and start(), so that the time spent on construction does not shift the moment at
        // which the timer begins.
        testing_support::wait_for_phase(40);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(w.start());
        loop.exec();
        // The bound is the full 1000 ms, unlike the looser 900 of the tests above. Qt's coarse
        // timers may be off by five percent, so one set for 1000 ms could fire at about 950 and
        // would fail here.
        EXPECT_GE(clock.elapsed(), 1000) << "the display box of 1 s";
        // If the box did not close by itself, the five-second timer ends the loop and the box is
        // still running, which is caught here.
        EXPECT_FALSE(w.running());
    }
    testing_support::wait_for_phase(40);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(dialogs.display_box(library::make_display_box(1, "Delay Error", "Press key to continue", false),
                                    [] { return false; }));
    EXPECT_GE(clock.elapsed(), 1000) << "the hidden box of delay(1)";
}

// ---- the DEBUG dialog -----------------------------------------------------------------------

platform::DebugView sample_view(std::vector<std::string>* asked = nullptr)
{
    platform::DebugView v;
    v.last_statement = "x = 'abc'";
    v.value_line = "VALUE=> \"abc\"";
    v.error_line = "ERROR SUPRESSED =>1039";
    v.next_statement = "y = 2";
    // The lambda holds the pointer, not a copy of the list, so the vector passed in must outlive
    // the view. Without one, nothing is recorded and the answers are the same.
    v.show_var = [asked](std::string_view typed) {
        if (asked) asked->emplace_back(typed);
        // The name is what comes before the first space or equals sign, or the whole text if there
        // is neither. Both x and x = "abc" therefore give x = "abc", which lets a shown value be
        // asked for again.
        return std::string(typed.substr(0, typed.find_first_of("= "))) + " = \"abc\"";
    };
    return v;
}

TEST_F(QtDialogsTest, DebugDialogShowsItsControls)
{
    std::vector<std::string> asked;
    host::qt::DebugDialog d(nullptr, dialogs.font(), sample_view(&asked));
    using C = host::qt::DebugDialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("DEBUG"));
    EXPECT_EQ(d.text_control(C::LastStatement)->text(), QStringLiteral("x = 'abc'"));
    EXPECT_EQ(d.text_control(C::ValueLine)->text(), QStringLiteral("VALUE=> \"abc\""));
    EXPECT_EQ(d.text_control(C::ErrorLine)->text(), QStringLiteral("ERROR SUPRESSED =>1039"));
    EXPECT_EQ(d.text_control(C::NextStatement)->text(), QStringLiteral("y = 2"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("control14")), d.variable_edit());
    EXPECT_EQ(d.show_var_button()->text(), QStringLiteral("&Show Var"));
    EXPECT_EQ(d.next_button()->text(), QStringLiteral("&Next"));
    EXPECT_EQ(d.run_button()->text(), QStringLiteral("&Run"));
    EXPECT_EQ(d.cancel_button()->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(d.next_button()->isDefault());
    bool heading = false;
    // The heading has no accessor of its own, so the labels are searched for its text; one match
    // is enough.
    for (QLabel* l : d.findChildren<QLabel*>()) heading |= l->text() == QStringLiteral("Next Statement...");
    EXPECT_TRUE(heading);
    const platform::CharCell cell = dialogs.font().cell;
    // With a cell of 8 x 16 the 161 x 87 units come to 322 x 174 pixels.
    EXPECT_EQ(d.size(), QSize(platform::dialog_x(161, cell), platform::dialog_y(87, cell)));

    // Show Var replaces the name with its value; pressing it again asks for the same name.
    d.show();
    QTest::keyClicks(d.variable_edit(), QStringLiteral("x"));
    QTest::mouseClick(d.show_var_button(), Qt::LeftButton);
    EXPECT_EQ(d.variable_edit()->text(), QStringLiteral("x = \"abc\""));
    QTest::mouseClick(d.show_var_button(), Qt::LeftButton);
    EXPECT_EQ(d.variable_edit()->text(), QStringLiteral("x = \"abc\""));
    // The second press hands over the field's whole contents, not the name alone. Picking the name
    // out of that text is the work of show_var; the dialog passes on what stands in the field.
    EXPECT_EQ(asked, (std::vector<std::string>{"x", "x = \"abc\""}));
    EXPECT_TRUE(d.isVisible()) << "Show Var leaves the dialog open";
}

TEST_F(QtDialogsTest, DebugDialogNextRunCancelAndEscape)
{
    // Enter counts as Next because that is the default button. Escape and closing the window both
    // count as Cancel, so leaving the dialog without a choice does not let the script run on.
    struct Case { const char* name; std::function<void(host::qt::DebugDialog*)> act; platform::DebugAnswer answer; } cases[] = {
        {"Next", [](host::qt::DebugDialog* d) { QTest::mouseClick(d->next_button(), Qt::LeftButton); }, platform::DebugAnswer::Next},
        {"Enter", [](host::qt::DebugDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, platform::DebugAnswer::Next},
        {"Run", [](host::qt::DebugDialog* d) { QTest::mouseClick(d->run_button(), Qt::LeftButton); }, platform::DebugAnswer::Run},
        {"Cancel", [](host::qt::DebugDialog* d) { QTest::mouseClick(d->cancel_button(), Qt::LeftButton); }, platform::DebugAnswer::Cancel},
        {"Escape", [](host::qt::DebugDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, platform::DebugAnswer::Cancel},
        {"close", [](host::qt::DebugDialog* d) { d->close(); }, platform::DebugAnswer::Cancel},
    };
    for (const Case& c : cases) {
        // Each case has its own rect. debug_step stores the dialog's place in it, and a shared one
        // would carry the place from one case into the next.
        platform::DialogRect rect;
        when_shown([&](QWidget* w) { c.act(qobject_cast<host::qt::DebugDialog*>(w)); });
        EXPECT_EQ(dialogs.debug_step(sample_view(), rect), c.answer) << c.name;
    }
}

// The DEBUG dialog opens with the focus where a variable name is typed; Enter is still Next.
TEST_F(QtDialogsTest, DebugDialogTakesATypedVariableName)
{
    std::vector<std::string> asked;
    QString shown;
    when_shown([&](QWidget* w) {
        auto* d = qobject_cast<host::qt::DebugDialog*>(w);
        ASSERT_NE(d, nullptr);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        // The text goes to whichever widget has the focus, and the edit is not named. That is what
        // proves the dialog opens with the cursor in the variable field.
        type_text(QApplication::focusWidget(), QStringLiteral("count"));
        QTest::mouseClick(d->show_var_button(), Qt::LeftButton);
        shown = d->variable_edit()->text();
        // The click may have moved the focus to Show Var, and Enter on a focused button can press
        // that button instead of the default one. Putting the focus back makes this a test of
        // Enter in the edit field.
        d->variable_edit()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    platform::DialogRect rect;
    EXPECT_EQ(dialogs.debug_step(sample_view(&asked), rect), platform::DebugAnswer::Next);
    // One entry shows that the closing Enter was taken as Next and did not ask for the variable
    // again.
    EXPECT_EQ(asked, std::vector<std::string>{"count"});
    EXPECT_EQ(shown, QStringLiteral("count = \"abc\""));
}

TEST_F(QtDialogsTest, DebugDialogRemembersWhereItWas)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    platform::DialogRect rect;
    QRect first;
    when_shown([&](QWidget* w) {
        first = settled_frame(w, [&](const QRect& f) {
            // QRect::bottom() is the last row inside the rectangle, top + height - 1, so one is
            // added before comparing it with the screen's lower edge.
            return f.x() == screen.x() && f.bottom() + 1 == screen.y() + screen.height();
        });
        // For a window, move() sets the corner of the frame, decoration included. The remembered
        // place is in the same terms, so 123 and 45 come back unchanged from both rect and
        // frameGeometry().
        w->move(123, 45); // the user moves it
        QTest::keyClick(w, Qt::Key_Return);
    });
    dialogs.debug_step(sample_view(), rect);
    EXPECT_EQ(first.x(), screen.x());
    EXPECT_EQ(first.bottom() + 1, screen.y() + screen.height()) << "first at the bottom-left of the screen";
    EXPECT_TRUE(rect.set);
    EXPECT_EQ(rect.x, 123);
    EXPECT_EQ(rect.y, 45);
    QPoint second;
    when_shown([&](QWidget* w) {
        second = w->frameGeometry().topLeft();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The same rect goes in again, now filled by the first call; that is the only link between the
    // two dialogs.
    dialogs.debug_step(sample_view(), rect);
    EXPECT_EQ(second, QPoint(123, 45)) << "opens where it was left";
}

TEST_F(ScriptOverQt, DebugSteppingThroughTheDialog)
{
    std::vector<std::pair<QString, QString>> seen; // control 10 and 13 of each step
    // The action is a named std::function because it has to pass itself to when_shown for the next
    // step. It captures itself by reference, so it must stay in scope until run() has returned.
    std::function<void(QWidget*)> step = [&](QWidget* w) {
        auto* d = qobject_cast<host::qt::DebugDialog*>(w);
        ASSERT_NE(d, nullptr);
        seen.emplace_back(d->text_control(host::qt::DebugDialog::LastStatement)->text(),
                          d->text_control(host::qt::DebugDialog::NextStatement)->text());
        // The second step looks at a variable and then presses Run. It returns without arming
        // another action, since no further dialog is expected.
        if (seen.size() == 2) {
            QTest::keyClicks(d->variable_edit(), QStringLiteral("x"));
            QTest::mouseClick(d->show_var_button(), Qt::LeftButton);
            EXPECT_EQ(d->variable_edit()->text(), QStringLiteral("x = \"abc\""));
            QTest::mouseClick(d->run_button(), Qt::LeftButton);
            return;
        }
        // The next action is armed before Enter is sent. The key closes this dialog, and the
        // script then opens the next one while run() is still blocking, which leaves no later
        // chance to arm it. The new poll needs the event loop to fire, so it does not catch the
        // dialog that is just closing.
        when_shown(step);
        QTest::keyClick(d, Qt::Key_Return);
    };
    when_shown(step);
    // The first stop comes after debug(@on) and shows the assignment to x as the next statement;
    // the second comes once x is set. Run there lets the assignments to y and z go on without a
    // dialog.
    EXPECT_TRUE(run("debug(@on)\nx = 'abc'\ny = 2\nz = 3"));
    ASSERT_EQ(seen.size(), 2u) << "Run lets the rest go on without the dialog";
    EXPECT_EQ(seen[0].first, QStringLiteral("*** Debug Initialized ***"));
    EXPECT_EQ(seen[0].second, QStringLiteral("x = 'abc'"));
    EXPECT_EQ(seen[1].first, QStringLiteral("x = 'abc'"));
    EXPECT_EQ(var("z"), "3");
    // The place is kept with the interpreter's debug state, so it carries over from one step to
    // the next.
    EXPECT_TRUE(in.debug.rect.set);
}

} // namespace
