// The desktop clipboard: Latin-1 bytes with the script, Unicode (UTF-8) with the desktop,
// and data that is not text.
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/user_dialogs.h"
#include "tests/qt/qt_script_fixture.h"

#include "host/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The desktop clipboard is shared by the whole process, so it is cleared before each test;
// otherwise text from an earlier one would be found.
struct QtClipboardTest : testing::Test {
    hostqt::QtClipboard clip;
    QClipboard* desktop = QGuiApplication::clipboard();
    void SetUp() override { desktop->clear(); }
};

TEST_F(QtClipboardTest, TextRoundTripsAsLatin1WithTheScriptAndUnicodeWithTheDesktop)
{
    ASSERT_TRUE(clip.open());
    // A second open is refused until close is called, even from the same object.
    EXPECT_FALSE(clip.open()) << "opened once at a time";
    clip.empty();
    clip.set_text("caf\xE9 \xBD\r\nline");
    clip.close();
    EXPECT_EQ(desktop->text(), QStringLiteral("caf\u00e9 \u00bd\r\nline"));
    const QMimeData* data = desktop->mimeData();
    ASSERT_NE(data, nullptr);
    // Byte 0xE9 is U+00E9, which UTF-8 writes as C3 A9, and 0xBD becomes C2 BD in the same way.
    EXPECT_EQ(data->data(QStringLiteral("text/plain")).toStdString(), "caf\xC3\xA9 \xC2\xBD\r\nline") << "UTF-8 to the desktop";

    // Now the text comes from the desktop side: U+00EF fits in Latin-1 as the byte 0xEF, but the
    // euro sign, U+20AC, does not.
    desktop->setText(QStringLiteral("na\u00efve \u20ac 5"));
    ASSERT_TRUE(clip.open());
    EXPECT_TRUE(clip.has_text());
    EXPECT_FALSE(clip.has_other_data());
    EXPECT_EQ(clip.text(), "na\xEFve ? 5") << "what Latin-1 cannot hold becomes ?";
    clip.close();
}

TEST_F(QtClipboardTest, EmptyTextAndOtherData)
{
    ASSERT_TRUE(clip.open());
    EXPECT_FALSE(clip.has_text());
    EXPECT_FALSE(clip.has_other_data());
    clip.close();

    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    desktop->setMimeData(picture);
    // An empty clipboard and one with a picture both report no text; has_other_data is what tells
    // them apart.
    ASSERT_TRUE(clip.open());
    EXPECT_FALSE(clip.has_text());
    EXPECT_TRUE(clip.has_other_data());
    clip.close();
}

using ClipboardScript = qt_testing::QtScriptFixture<qt_testing::QtService::Clipboard>;

TEST_F(ClipboardScript, ClipgetClipputAndClipappendOverTheDesktopClipboard)
{
    QGuiApplication::clipboard()->clear();
    // The first clipappend meets an empty clipboard and simply starts the text, and the second
    // adds to it.
    EXPECT_TRUE(run("a = clipget()\nclipappend('Gr\xFC\xDF')\nclipappend(' Gott')\nb = clipget()"));
    EXPECT_EQ(var("a"), "0") << "an empty clipboard gives the integer 0";
    EXPECT_EQ(var("b"), "Gr\xFC\xDF Gott");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Gr\u00fc\u00df Gott"));

    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(picture);
    // Appending needs text to append to, so a picture makes the statement fail and is left in
    // place. clipput replaces whatever is there and succeeds.
    EXPECT_FALSE(run("clipappend('x')"));
    EXPECT_EQ(var("LastError"), "3035");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png"))) << "the picture stays";

    EXPECT_TRUE(run("clipput('new')\nc = clipget()"));
    EXPECT_EQ(var("c"), "new");
}

} // namespace
