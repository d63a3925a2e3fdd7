// The desktop clipboard: UTF-8 both ways, the script's bytes unchanged, and data that is not
// text.
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/user_dialogs.h"
#include "tests/qt/qt_script_fixture.h"

#include "host/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The desktop clipboard is shared by the whole process, so it is cleared before each test; a
// picture or text left by an earlier one would otherwise decide has_text() and has_other_data()
// here.
struct QtClipboardTest : testing::Test {
    host::qt::QtClipboard clip;
    QClipboard* desktop = QGuiApplication::clipboard();
    void SetUp() override { desktop->clear(); }
};

TEST_F(QtClipboardTest, TextGoesBothWaysAsUtf8)
{
    ASSERT_TRUE(clip.open());
    EXPECT_FALSE(clip.open()) << "opened once at a time";
    clip.empty();
    clip.set_text("caf\xC3\xA9 \xC2\xBD \xE4\xB8\xAD\r\nline");
    // The desktop is read after close(), once the whole open, empty, set, close sequence is done,
    // so the test does not depend on which step publishes the text.
    clip.close();
    EXPECT_EQ(desktop->text(), QStringLiteral("caf\u00e9 \u00bd \u4e2d\r\nline"));
    const QMimeData* data = desktop->mimeData();
    ASSERT_NE(data, nullptr);
    // text() decodes to a QString, which could hide a re-encoding; the raw data shows that the
    // UTF-8 sequences and the two bytes of CR LF arrive as given.
    EXPECT_EQ(data->data(QStringLiteral("text/plain")).toStdString(), "caf\xC3\xA9 \xC2\xBD \xE4\xB8\xAD\r\nline")
        << "the script's bytes, unchanged";

    // U+1F600 takes two QChars, a surrogate pair, in a QString; it must come back as one sequence
    // of four bytes, F0 9F 98 80, and not as two encoded halves.
    desktop->setText(QStringLiteral("na\u00efve \u20ac 5 \U0001F600"));
    ASSERT_TRUE(clip.open());
    EXPECT_TRUE(clip.has_text());
    EXPECT_FALSE(clip.has_other_data());
    EXPECT_EQ(clip.text(), "na\xC3\xAFve \xE2\x82\xAC 5 \xF0\x9F\x98\x80") << "every character, as UTF-8";
    clip.close();

    // Bytes that are not UTF-8 go as the characters they are shown as.
    ASSERT_TRUE(clip.open());
    clip.empty();
    // FC cannot begin a UTF-8 sequence, so the text is shown byte by byte and FC becomes U+00FC.
    clip.set_text("M\xFCll");
    clip.close();
    EXPECT_EQ(desktop->text(), QStringLiteral("M\u00fcll"));
}

TEST_F(QtClipboardTest, EmptyTextAndOtherData)
{
    ASSERT_TRUE(clip.open());
    EXPECT_FALSE(clip.has_text());
    EXPECT_FALSE(clip.has_other_data());
    clip.close();

    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    // setMimeData() takes ownership of the object, which is why nothing here deletes it.
    desktop->setMimeData(picture);
    ASSERT_TRUE(clip.open());
    EXPECT_FALSE(clip.has_text());
    EXPECT_TRUE(clip.has_other_data());
    clip.close();
}

using ClipboardScript = qt_testing::QtScriptFixture<qt_testing::QtService::Clipboard>;

TEST_F(ClipboardScript, ClipgetClipputAndClipappendOverTheDesktopClipboard)
{
    QGuiApplication::clipboard()->clear();
    // The first append meets an empty clipboard and acts as a put; the second joins its text
    // directly, with no separator.
    EXPECT_TRUE(run("a = clipget()\nclipappend('Gr\xC3\xBC\xC3\x9F')\nclipappend(' Gott')\nb = clipget()"));
    EXPECT_EQ(var("a"), "0") << "an empty clipboard gives the integer 0";
    EXPECT_EQ(var("b"), "Gr\xC3\xBC\xC3\x9F Gott");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Gr\u00fc\u00df Gott"));

    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_FALSE(run("clipappend('x')"));
    EXPECT_EQ(var("LastError"), "3035");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png"))) << "the picture stays";

    // Unlike clipappend, clipput does not need text to be there already: it replaces the picture.
    EXPECT_TRUE(run("clipput('new')\nc = clipget()"));
    EXPECT_EQ(var("c"), "new");
}

} // namespace
