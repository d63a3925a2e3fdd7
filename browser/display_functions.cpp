/*
 * Script functions that change the listing's display settings and report its current file. Both
 * look up the listing through listing_of and still give a result when there is none. Settings are
 * applied argument by argument, so an unknown sort word stops the call after the display type has
 * been set.
 */
#include "browser/display_functions.h"

#include "browser/listing.h"
#include "platform/dos_names.h"
#include "script/interpreter.h"

namespace browser {

namespace {

struct Choice {
    std::string_view text;
    int code;
};

constexpr Choice DisplayTypes[] = {{"SHORT", 0}, {"LONG", 1}, {"PCX", 2}};
// The codes are cast straight to SortOrder, so they must match its values and not the order of
// this table: DATE is second but has code 3.
constexpr Choice SortOrders[] = {{"NAME", 0}, {"DATE", 3}, {"SIZE", 1}, {"KIND", 2}};

template <std::size_t N>
int choose(const Choice (&choices)[N], std::string_view text)
{
    const std::string upper = platform::upper_text(text);
    for (const Choice& c : choices)
        if (upper == c.text) return c.code;
    // No table entry has a negative code, so -1 can only mean an unknown word.
    return -1;
}

} // namespace

void fn_setdisplay(script::Interpreter& in, script::Call& c)
{
    // Set first so that the early returns leave a result too; a bad argument shows only in
    // last_error.
    c.result.set_integer(0);
    // Without a browser the settings have nowhere to go; the arguments are still checked.
    Listing scratch;
    Listing* own = listing_of(in);
    Listing& listing = own ? *own : scratch;
    if (!c.str(1).empty()) {
        const int type = choose(DisplayTypes, c.str(1));
        if (type < 0) {
            in.last_error = err::SetDisplayType;
            return;
        }
        listing.display_type = static_cast<DisplayType>(type);
        // Short takes its width from the longest name and Long a fixed one; Pcx leaves the column
        // width as it was.
        if (listing.display_type == DisplayType::Short) listing.column_width = listing.longest_name;
        else if (listing.display_type == DisplayType::Long) listing.column_width = LongColumnWidth;
    }
    if (!c.str(2).empty()) {
        const int sort = choose(SortOrders, c.str(2));
        if (sort < 0) {
            in.last_error = err::SetDisplaySort;
            return;
        }
        listing.requested_sort = static_cast<SortOrder>(sort);
    }
    if (!c.str(3).empty()) listing.filespec = c.str(3).substr(0, FilespecLimit);
    remember_return_directory(listing, in.svc.file_system);
}

void fn_currentfile(script::Interpreter& in, script::Call& c)
{
    const Listing* listing = listing_of(in);
    c.result.set_string(listing ? listing->current_file_name : std::string());
}

} // namespace browser
