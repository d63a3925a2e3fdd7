// BL-TREE's About box: the "BayTree" icon, "Version 7.0" and OK, laid out in dialog units.
#pragma once
#include <QDialog>

namespace bl_tree {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);
};

// The "BayTree" icon: a small directory tree.
QPixmap tree_icon(int size);

} // namespace bl_tree
