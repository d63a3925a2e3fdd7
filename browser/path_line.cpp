#include "browser/path_line.h"

#include "platform/dos_names.h"
#include "platform/text_columns.h"

namespace browser {

PathLine::PathLine(Listing& listing, platform::FileSystem& fs, const TextMetrics& metrics)
    : m_listing(listing), m_fs(fs), m_metrics(metrics)
{
}

void PathLine::set_placement(PathPlacement placement, int width, int height)
{
    m_placement = placement;
    m_width = width;
    m_height = height;
    repaint();
}

void PathLine::paint(Canvas& canvas) const
{
    const int cw = m_metrics.char_width;
    const int y = text_top();
    canvas.text(cw, y, m_listing.current_path, TextBackground::Opaque);
    // From the root's "\" to the end of the candidate.
    if (m_dragging)
        canvas.invert({3 * cw, y, static_cast<int>(platform::text_columns(m_candidate) + 1) * cw,
                       y + m_metrics.char_height + 1});
}

void PathLine::mouse(MouseEvent event, int x, int y)
{
    // Hit tests are in character units: nothing is hit before the font is measured.
    if (m_metrics.char_width <= 0 || m_metrics.char_height <= 0) return;
    switch (event) {
    case MouseEvent::LeftDown:
        m_dragging = true;
        // Nothing is drawn yet: the candidate starts as the current path.
        m_candidate = m_listing.current_path;
        track(x, y);
        break;
    case MouseEvent::Move:
        if (m_dragging) track(x, y);
        break;
    case MouseEvent::LeftUp:
        if (m_dragging) release();
        break;
    default: break;
    }
}

void PathLine::track(int x, int y)
{
    const std::string& path = m_listing.current_path;
    // In display columns: the text starts one column in.
    const long long k = x / m_metrics.char_width - 1;
    const long long n = static_cast<long long>(platform::text_columns(path));
    std::string candidate = path;
    if (y >= 1 && y < 2 * m_metrics.char_height && k > 0 && k < n) {
        const std::size_t at = platform::byte_at_column(path, static_cast<std::size_t>(k));
        const std::size_t slash = path.find('\\', at);
        if (slash != std::string::npos) {
            candidate = path.substr(0, slash);
            if (candidate.size() == 2) candidate += '\\'; // a drive such as "C:"
        }
    }
    // Repainted when the inversion changes, also back to the whole path, so that what is shown
    // inverted is always what the release would do.
    const bool changed = candidate != m_candidate;
    m_candidate = std::move(candidate);
    if (changed || m_candidate != path) repaint();
}

void PathLine::release()
{
    m_dragging = false;
    if (m_candidate != m_listing.current_path) change_listing_directory(m_listing, m_fs, m_candidate);
    if (on_refresh_request) on_refresh_request();
    repaint();
}

} // namespace browser
