#include "info_dialog.h"

#include "host/qt/dialog_template.h"
#include "host/qt/screen_place.h"
#include "host/qt/text_codec.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace bl_info {

InfoDialog::InfoDialog(const sysinfo::Measurements& m) : QDialog(nullptr, host::qt::DialogFrame)
{
    setWindowTitle(host::qt::from_script(sysinfo::dialog_caption()));
    // The template's size and places are in dialog units of the display font.
    const host::qt::DisplayFont font = host::qt::measure_display_font();
    host::qt::size_dialog(*this, font, 183, 137);
    const QFontMetrics fm(font.font);

    for (const sysinfo::Control& c : sysinfo::dialog_controls(m)) {
        const platform::ScreenRect at = platform::dialog_rect(c.x, c.y, c.width, c.height, font.cell);
        const QRect r(at.x, at.y, at.width, at.height);
        const QString text = host::qt::from_script(c.text);
        if (c.kind == sysinfo::Control::Button) {
            auto* b = new QPushButton(text, this);
            b->setGeometry(r);
            b->setDefault(true);
            b->setAutoDefault(true);
            connect(b, &QPushButton::clicked, this, &QDialog::accept);
            b->setObjectName(QString::number(c.id));
            continue;
        }
        auto* l = new QLabel(text, this);
        QRect place = r;
        // A figure wider than its field (a memory size in KB of today's machines) grows to the
        // left, keeping its right edge, instead of being cut.
        const int needed = fm.horizontalAdvance(text);
        if (c.align == sysinfo::Align::Right && needed > place.width()) place.setLeft(std::max(0, place.right() - needed));
        l->setGeometry(place);
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(QString::number(c.id));
        switch (c.align) {
        case sysinfo::Align::Right: l->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
        case sysinfo::Align::Center: l->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
        case sysinfo::Align::Left: l->setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
        }
    }
    // Centred on the screen, keeping its size, once the window manager has framed it.
    host::qt::centre_when_shown(*this, nullptr);
}

} // namespace bl_info
