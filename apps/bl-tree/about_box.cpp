/*
 * Paints the tree icon at a requested size and builds the dialog that shows it above an OK button.
 * The dialog's layout goes through the measured font's cell, so it follows the font, and the child
 * widgets belong to the dialog, which deletes them.
 */
#include "apps/bl-tree/about_box.h"

#include "host/qt/dialog_template.h"
#include "tree/tree_strings.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace bl_tree {


QPixmap tree_icon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The drawing is laid out on a 32-unit grid. At size 64, u is 2 and the first box is 20 by 14
    // pixels at (2, 2); below 32 the boxes shrink but the pen stays one pixel wide.
    const double u = size / 32.0;
    auto box = [&](double x, double y, QColor fill) {
        const QRectF r(x * u, y * u, 10 * u, 7 * u);
        p.setPen(QPen(Qt::black, std::max(1.0, u)));
        p.setBrush(fill);
        p.drawRect(r);
    };
    p.setPen(QPen(Qt::black, std::max(1.0, u)));
    // The connecting lines, as the window draws them.
    p.drawLine(QPointF(5 * u, 8 * u), QPointF(5 * u, 27 * u));
    // Each branch meets its box at the left edge, x 13, and at half height: 13.5 + 3.5 = 17 and
    // 23.5 + 3.5 = 27.
    p.drawLine(QPointF(5 * u, 17 * u), QPointF(13 * u, 17 * u));
    p.drawLine(QPointF(5 * u, 27 * u), QPointF(13 * u, 27 * u));
    box(1, 1, QColor(0x2e, 0x6d, 0xb4));
    box(13, 13.5, QColor(0xf2, 0xc2, 0x4b));
    box(13, 23.5, QColor(0xf2, 0xc2, 0x4b));
    p.end();
    return pm;
}

AboutBox::AboutBox(QWidget* owner) : QDialog(owner, host::qt::DialogFrame)
{
    setWindowTitle(tree::text::AboutCaption);
    const host::qt::DisplayFont font = host::qt::measure_display_font();
    host::qt::size_dialog(*this, font, 166, 113);
    auto* icon = new QLabel(this);
    icon->setPixmap(tree_icon(32));
    // Only the position follows the font; the icon itself stays 32 pixels square.
    icon->setGeometry(platform::dialog_x(5, font.cell), platform::dialog_y(3, font.cell), 32, 32);
    auto* version = new QLabel(tree::text::AboutVersion, this);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    host::qt::place(*version, font, 57, 10, 51, 8);
    auto* ok = new QPushButton(tree::text::AboutOk, this);
    host::qt::place(*ok, font, 63, 89, 41, 18);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (owner) move(owner->mapToGlobal(QPoint(platform::dialog_x(14, font.cell), platform::dialog_y(17, font.cell))));
}

} // namespace bl_tree
