// The dialog "BLINFO": the controls of the template, laid out in dialog units of the display
// font, with the texts computed before it opens.
#pragma once
#include "sysinfo/info_texts.h"

#include <QDialog>

namespace bl_info {

class InfoDialog : public QDialog {
public:
    explicit InfoDialog(const sysinfo::Measurements& m);
};

} // namespace bl_info
