#include "info_dialog.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace bl_info {

InfoDialog::InfoDialog(const sysinfo::Measurements& m)
{
    setWindowTitle(QString::fromLatin1(sysinfo::dialog_caption().c_str()));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    // Dialog units: a quarter of the average character width, an eighth of its height.
    const QFontMetrics fm(font);
    const int cw = fm.averageCharWidth(), ch = fm.height();
    auto ux = [cw](int du) { return du * cw / 4; };
    auto uy = [ch](int du) { return du * ch / 8; };
    setFixedSize(ux(183), uy(137));

    for (const sysinfo::Control& c : sysinfo::dialog_controls(m)) {
        const QRect r(ux(c.x), uy(c.y), ux(c.width), uy(c.height));
        const QString text = QString::fromLatin1(c.text.c_str());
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
}

void InfoDialog::showEvent(QShowEvent* event)
{
    // Centred on the screen, keeping its size.
    if (const QScreen* s = screen()) {
        const QRect g = s->geometry();
        const QRect frame = frameGeometry();
        move(g.x() + (g.width() - frame.width()) / 2, g.y() + (g.height() - frame.height()) / 2);
    }
    QDialog::showEvent(event);
}

} // namespace bl_info
