#include "support/interpreter_fixture.h"

#include "script/error_report.h"

using platform::Answer;

TEST(ErrorBox, ShowsTheMessageCaptionedNewLark)
{
    platform::MemoryDialogs dialogs;
    script::error_box(dialogs, platform::Owner::MainWindow, 529);
    script::error_box(dialogs, platform::Owner::None, 77);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].caption, "NewLark");
    EXPECT_EQ(dialogs.shown()[0].text, "Menu load failure.  Menu invalid.  Try reloading menu");
    EXPECT_EQ(dialogs.shown()[0].style, platform::mb::Ok);
    EXPECT_EQ(dialogs.shown()[1].text, "Undefined error code -> 77");
}

TEST(ScriptErrorReport, ModeAndClassDecideTheBox)
{
    using C = err::Class;
    struct Case {
        int mode;
        C cls;
        Answer::Kind answer;
        bool box;
        unsigned style;
        bool goes_on;
    } cases[] = {
        {0, C::Minor, Answer::Kind::Ok, false, 0, true},
        {1, C::Minor, Answer::Kind::Ok, true, 0x10, false},
        {2, C::Minor, Answer::Kind::Ok, true, 0x31, true},
        {2, C::Minor, Answer::Kind::Cancel, true, 0x31, false},
        {0, C::Usage, Answer::Kind::Ok, true, 0x31, true},
        {0, C::Usage, Answer::Kind::Cancel, true, 0x31, false},
        {1, C::Usage, Answer::Kind::Ok, true, 0x10, false},
        {2, C::Usage, Answer::Kind::Ok, true, 0x31, true},
        {0, C::Severe, Answer::Kind::Ok, true, 0x10, false},
        {2, C::Severe, Answer::Kind::Ok, true, 0x10, false},
    };
    for (const Case& c : cases) {
        testing_support::InterpreterFixture f;
        f.in.flags.error_mode = c.mode;
        f.mem.dialogs.add_answer({c.answer});
        f.in.last_error = 1039;
        f.in.run.report_text = "winclose('nothing')";
        const bool goes_on = script::script_error_report(f.in, script::ReportBufferText, 1039, c.cls);
        EXPECT_EQ(goes_on, c.goes_on) << c.mode << " " << int(c.cls);
        EXPECT_EQ(f.var("LastError"), "1039") << "set even when the error is suppressed";
        ASSERT_EQ(f.shown().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(f.shown()[0].style, c.style);
            EXPECT_EQ(f.shown()[0].caption, "WinClose: Window not found");
            EXPECT_EQ(f.shown()[0].text, "winclose('nothing')");
        }
        if (c.goes_on && c.box) {
            EXPECT_EQ(f.in.last_error, err::None) << "OK clears the error";
        }
    }
}

TEST(ScriptErrorReport, MessageTextsAreCutTo60)
{
    testing_support::InterpreterFixture f;
    // The first code gives the body and the second the caption. The caption message has 62
    // characters, so the cut drops its last two.
    script::script_error_report(f.in, 3070, 3097, err::Class::Severe);
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].text, "Internal error 3070.  Too many arguments defined.");
    EXPECT_EQ(f.shown()[0].caption, std::string("Memory allocation failure.  Out of memory for variable storage").substr(0, 60));
}

TEST(ScriptErrorReport, InputIsOnWhileTheBoxWaits)
{
    testing_support::InterpreterFixture f;
    // Input starts off, so both later checks can see that the report changed it.
    f.mem.input.enable(false);
    bool during = false;
    f.mem.dialogs.on_shown([&](const platform::ShownDialog&) { during = f.mem.input.enabled(); });
    f.in.flags.error_mode = script::ErrorCancel;
    EXPECT_FALSE(script::script_error_report(f.in, 193, 192, err::Class::Severe));
    EXPECT_TRUE(during);
    EXPECT_TRUE(f.mem.input.enabled()) << "a stopped run leaves input on";
}
