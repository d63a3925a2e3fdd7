#include "apps/bl-tree/about_box.h"

#include "tree/tree_strings.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace bltree {

namespace {

// Dialog units: a quarter of the average character width, an eighth of the character height.
struct Units {
    int cw, ch;
    int x(int dlu) const { return dlu * cw / 4; }
    int y(int dlu) const { return dlu * ch / 8; }
    QRect rect(int l, int t, int w, int h) const { return QRect(x(l), y(t), x(w), y(h)); }
};

} // namespace

QPixmap tree_icon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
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
    p.drawLine(QPointF(5 * u, 17 * u), QPointF(13 * u, 17 * u));
    p.drawLine(QPointF(5 * u, 27 * u), QPointF(13 * u, 27 * u));
    box(1, 1, QColor(0x2e, 0x6d, 0xb4));
    box(13, 13.5, QColor(0xf2, 0xc2, 0x4b));
    box(13, 23.5, QColor(0xf2, 0xc2, 0x4b));
    p.end();
    return pm;
}

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tree::text::AboutCaption);
    const QFontMetrics fm(font());
    const Units u{fm.averageCharWidth(), fm.height()};
    setFixedSize(u.x(166), u.y(113));
    auto* icon = new QLabel(this);
    icon->setPixmap(tree_icon(32));
    icon->setGeometry(u.x(5), u.y(3), 32, 32);
    auto* version = new QLabel(tree::text::AboutVersion, this);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Wide enough for the text in any font; centred on the place the layout gives it.
    const QRect place = u.rect(57, 10, 51, 8);
    const int width = std::max(place.width(), fm.horizontalAdvance(version->text()) + 4);
    version->setGeometry(place.center().x() - width / 2, place.top(), width, std::max(place.height(), fm.height()));
    auto* ok = new QPushButton(tree::text::AboutOk, this);
    ok->setGeometry(u.rect(63, 89, 41, 18));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (owner) move(owner->mapToGlobal(QPoint(u.x(14), u.y(17))));
}

} // namespace bltree
