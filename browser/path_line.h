// The path line's model: the current path drawn one character in; pressing on one of its
// directory names and releasing changes to that ancestor, the part kept shown inverted meanwhile.
#pragma once
#include "browser/canvas.h"
#include "browser/input_events.h"
#include "browser/invalidations.h"
#include "browser/listing.h"
#include "browser/text_metrics.h"
#include "platform/file_system.h"

#include <functional>
#include <string>

namespace browser {

enum class PathPlacement { BesideBar, BelowBar };

class PathLine {
public:
    PathLine(Listing& listing, platform::FileSystem& fs, const TextMetrics& metrics);

    // The refresh message is to be sent to the main window.
    std::function<void()> on_refresh_request;

    // Beside the drive bar the text sits a quarter line down.
    void set_placement(PathPlacement placement, int width, int height);
    void paint(Canvas& canvas) const;
    // Press, move and release of the left button. A double-click's second press is not a press.
    void mouse(MouseEvent event, int x, int y);
    // Another part changed the current path.
    void repaint() { m_invalid.add(line_rect()); }

    bool dragging() const { return m_dragging; }
    const std::string& candidate() const { return m_candidate; }
    int text_top() const { return m_placement == PathPlacement::BesideBar ? m_metrics.char_height / 4 : 0; }
    Rect line_rect() const { return {0, 0, m_width, m_height}; }

    Invalidations& invalidations() { return m_invalid; }

private:
    void track(int x, int y);
    void release();

    Listing& m_listing;
    platform::FileSystem& m_fs;
    const TextMetrics& m_metrics;
    PathPlacement m_placement = PathPlacement::BelowBar;
    int m_width = 0;
    int m_height = 0;
    bool m_dragging = false;
    std::string m_candidate;
    Invalidations m_invalid;
};

} // namespace browser
