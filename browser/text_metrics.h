// The display font's metrics, measured once at start-up: all browser geometry is in them.
#pragma once

namespace browser {

struct TextMetrics {
    int char_width = 8;       // the average character width
    int char_height = 16;     // the character height
    int external_leading = 0; // extra space between lines

    // The file list's row height.
    int line_height() const { return char_height + external_leading; }
};

} // namespace browser
