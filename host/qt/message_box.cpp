#include "host/qt/message_box.h"

#include "host/qt/screen_place.h"
#include "host/qt/text_codec.h"
#include "platform/dialog_geometry.h"
#include "platform/dialogs.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace host::qt {
namespace {

namespace mb = platform::mb;

// Masking first lets button and modality bits stand in the same word; an unlisted icon value shows
// none.
QMessageBox::Icon icon_for(unsigned style)
{
    switch (style & mb::IconMask) {
    case mb::IconHand: return QMessageBox::Critical;
    case mb::IconQuestion: return QMessageBox::Question;
    case mb::IconExclamation: return QMessageBox::Warning;
    case mb::IconAsterisk: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBox::MessageBox(QWidget* owner, std::string_view text, std::string_view caption, unsigned style)
    : QMessageBox(owner)
{
    setWindowTitle(from_script(caption));
    // A script's text is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(shown_lines(text));
    setIcon(icon_for(style));
    // The first button is the default one.
    switch (style & mb::ButtonMask) {
    case mb::OkCancel:
        setStandardButtons(Ok | Cancel);
        setDefaultButton(Ok);
        setEscapeButton(Cancel);
        break;
    case mb::YesNoCancel:
        setStandardButtons(Yes | No | Cancel);
        setDefaultButton(Yes);
        setEscapeButton(Cancel);
        break;
    default:
        setStandardButtons(Ok);
        setDefaultButton(Ok);
        setEscapeButton(Ok);
        break;
    }
    // Wide enough for the window manager to show its caption whole (the title in a bold face
    // and the frame's icon and buttons), within the screen.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        QFont bold = font();
        bold.setBold(true);
        const int title = std::max(QFontMetrics(font()).horizontalAdvance(windowTitle()),
                                   QFontMetrics(bold).horizontalAdvance(windowTitle()));
        const int room = largest_size(*this, owner).width();
        const int caption_width = platform::caption_fit_width(title, caption_height(owner), room);
        grid->addItem(new QSpacerItem(caption_width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    if (style & mb::SystemModal) {
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowStaysOnTopHint);
    } else {
        setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    }
}

int MessageBox::answer() const
{
    // With no clicked button this yields NoButton, which falls to the default case.
    switch (standardButton(clickedButton())) {
    case Cancel: return platform::button::Cancel;
    case Yes: return platform::button::Yes;
    case No: return platform::button::No;
    case Ok: return platform::button::Ok;
    default:
        // Closed without a button: the escape button's answer.
        return standardButtons() == Ok ? platform::button::Ok : platform::button::Cancel;
    }
}

} // namespace host::qt
