#include "script/string_functions.h"

#include "platform/ascii_case.h"
#include "script/bounded_text.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"
#include "script/messages.h"

namespace script {
namespace {

// Positions, lengths and directions are 16-bit signed numbers.
int as16(std::int32_t n) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(n)); }

// Orders by the first differing character, taken as an unsigned byte so that codes above 127 sort
// after ASCII letters. When one text is the beginning of the other, the shorter is smaller: "ab"
// against "abc" gives -1.
int compare(std::string_view a, std::string_view b, bool fold)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(fold ? platform::fold_case(a[i]) : a[i]);
        auto cb = static_cast<unsigned char>(fold ? platform::fold_case(b[i]) : b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The text followed by copies of the filler, cut to exactly length characters.
std::string pad_fill(std::string text, std::string_view filler, int length)
{
    if (length <= 0) return {};
    // An empty filler would append nothing and the loop below would not end, so a space takes its
    // place.
    if (filler.empty()) filler = " ";
    const auto n = static_cast<std::size_t>(length);
    while (text.size() < n) text.append(filler.substr(0, n - text.size()));
    // The last filler piece is clipped, so padding stops exactly at n: filler "ab" with length 5
    // gives "ababa". This call cuts a text that was longer than n from the beginning.
    text.resize(n);
    return text;
}

// Shared start rules of "strindex" and "strscan"; false with 3100 when start is out of range.
bool scan_start(Interpreter& in, std::size_t len, int& start, bool backward)
{
    // A start of 0 means the natural end for the direction: 1 forward, the last character
    // backward. With an empty text both choices fail the range test below, so searching an empty
    // text is an error, not a 0 result.
    if (start == 0) start = backward ? static_cast<int>(len) : 1;
    // The test for values below 1 must come first, because a negative start would turn into a huge
    // number in the unsigned comparison.
    if (start < 1 || static_cast<std::size_t>(start) > len) {
        in.last_error = err::StrIndexBounds;
        return false;
    }
    return true;
}

} // namespace

void fn_strlen(Interpreter&, Call& c) { c.result.set_integer(static_cast<std::int32_t>(c.str(1).size())); }

void fn_strcat(Interpreter& in, Call& c)
{
    std::string joined;
    bool ok = for_each_argument(in, c, err::StrcatSyntax, [&](Value& arg) {
        if (!to_string(arg)) {
            in.last_error = err::NotString;
            return false;
        }
        joined += arg.text;
        return true;
    });
    if (ok) c.result.set_string(std::move(joined));
}

void fn_strsub(Interpreter& in, Call& c)
{
    const std::string& text = c.str(1);
    const long len = static_cast<long>(text.size());
    const int start = as16(c.num(2)), length = as16(c.num(3));
    // From start, len - start + 1 characters remain: with 5 characters and start 4, length may be
    // 0 to 2. Start must lie on a character, so an empty text fails even for length 0. A number
    // such as 65535 arrives here as -1 and is refused.
    if (start < 1 || start > len || length < 0 || length > len - start + 1) {
        in.last_error = err::StrsubBounds;
        return;
    }
    c.result.set_string(std::string_view(text).substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

void fn_strcmp(Interpreter&, Call& c) { c.result.set_integer(compare(c.str(1), c.str(2), false)); }
void fn_stricmp(Interpreter&, Call& c) { c.result.set_integer(compare(c.str(1), c.str(2), true)); }

void fn_strlower(Interpreter&, Call& c)
{
    std::string s = c.str(1);
    for (char& ch : s) ch = platform::fold_case(ch);
    c.result.set_string(std::move(s));
}

void fn_strupper(Interpreter&, Call& c)
{
    std::string s = c.str(1);
    for (char& ch : s) ch = platform::upper_case(ch);
    c.result.set_string(std::move(s));
}

void fn_strtrim(Interpreter&, Call& c)
{
    std::string_view s = c.str(1);
    // Just the space character is trimmed; a tab at either end stays.
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        c.result.set_string(s); // spaces only, or empty: unchanged
        return;
    }
    const std::size_t last = s.find_last_not_of(' ');
    c.result.set_string(s.substr(first, last - first + 1));
}

void fn_isnumber(Interpreter&, Call& c)
{
    std::int32_t n = 0;
    c.result.set_integer(to_integer(c.arg(1), n) ? 1 : 0);
}

void fn_char2num(Interpreter&, Call& c)
{
    const std::string& s = c.str(1);
    // The code is taken as signed, so a byte of 233 gives -23. An empty text gives 0.
    c.result.set_integer(s.empty() ? 0 : static_cast<std::int32_t>(static_cast<signed char>(s[0])));
}

void fn_num2char(Interpreter&, Call& c)
{
    // Keeping the low byte undoes the signed codes of fn_char2num: -23 becomes 233 again, and 321
    // becomes 65. Code 0 gives an empty text, matching the 0 that fn_char2num returns for one.
    const char code = static_cast<char>(static_cast<std::uint8_t>(c.num(1) & 0xFF));
    c.result.set_string(code == '\0' ? std::string() : std::string(1, code));
}

void fn_strindex(Interpreter& in, Call& c)
{
    const std::string& text = c.str(1);
    const std::string& sought = c.str(2);
    int start = as16(c.num(3));
    const bool backward = as16(c.num(4)) != 0;
    if (!scan_start(in, text.size(), start, backward)) return;
    // An empty sought text matches at once at the start position, after 0 has been replaced by the
    // default and the range checked.
    if (sought.empty()) {
        c.result.set_integer(start);
        return;
    }
    const long len = static_cast<long>(text.size()), n = static_cast<long>(sought.size());
    // The last position where the sought text still fits. If it is longer than the text, this is 0
    // or less, neither loop runs and the result stays 0.
    const long last = len - n + 1;
    std::int32_t found = 0;
    if (!backward) {
        for (long p = start; p <= last && !found; ++p)
            if (text.compare(static_cast<std::size_t>(p - 1), sought.size(), sought) == 0) found = static_cast<std::int32_t>(p);
    } else {
        // A match may begin at start and reach beyond it. Seeking "abc" backward in "abcabc" from
        // 6 begins at 4, the last fitting position, and finds it there.
        for (long p = std::min<long>(start, last); p >= 1 && !found; --p)
            if (text.compare(static_cast<std::size_t>(p - 1), sought.size(), sought) == 0) found = static_cast<std::int32_t>(p);
    }
    c.result.set_integer(found);
}

void fn_strscan(Interpreter& in, Call& c)
{
    const std::string& text = c.str(1);
    const std::string& set = c.str(2);
    int start = as16(c.num(3));
    const bool backward = as16(c.num(4)) != 0;
    if (!scan_start(in, text.size(), start, backward)) return;
    if (set.empty()) {
        c.result.set_integer(start);
        return;
    }
    auto in_set = [&](long p) { return set.find(text[static_cast<std::size_t>(p - 1)]) != std::string::npos; };
    std::int32_t found = 0;
    if (!backward) {
        // Forward, the character at start is examined, unlike in the backward scan: scanning
        // "a,b," for "," from 4 gives 4 forward but 2 backward.
        for (long p = start; p <= static_cast<long>(text.size()) && !found; ++p)
            if (in_set(p)) found = static_cast<std::int32_t>(p);
    } else {
        // The character at start itself is not examined.
        for (long p = start - 1; p >= 1 && !found; --p)
            if (in_set(p)) found = static_cast<std::int32_t>(p);
    }
    c.result.set_integer(found);
}

void fn_strfill(Interpreter&, Call& c) { c.result.set_string(pad_fill({}, c.str(1), as16(c.num(2)))); }

void fn_strfix(Interpreter&, Call& c)
{
    const std::string& text = c.str(1);
    const int length = as16(c.num(3));
    if (length <= 0) {
        c.result.set_string("");
        return;
    }
    // A text that is already long enough is cut and the filler plays no part; only shorter texts
    // go on to pad_fill().
    if (text.size() >= static_cast<std::size_t>(length)) {
        c.result.set_string(std::string_view(text).substr(0, static_cast<std::size_t>(length)));
        return;
    }
    c.result.set_string(pad_fill(text, c.str(2), length));
}

// word: { plain character | quote { character | quote quote } [ quote ] }, up to a blank
std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string word;
        auto keep = [&word](char ch) {
            // The word buffer holds 256 characters; the rest of a longer word is dropped.
            if (word.size() < LineCapacity - 1) word.push_back(ch);
        };
        // A quoted part does not end the word, so a"b c"d is the single word ab cd. A pair of
        // quotes with nothing between them still yields a word, an empty one.
        while (i < text.size() && !is_blank(text[i])) {
            const char ch = text[i++];
            if (!is_quote(ch)) {
                keep(ch);
                continue;
            }
            while (i < text.size()) {
                const char q = text[i++];
                // Only the kind of quote that opened the part can close it; the other kind is kept
                // as text. If no closing quote follows, the part runs to the end of the text.
                if (q != ch) {
                    keep(q);
                } else if (i < text.size() && text[i] == ch) {
                    keep(ch);
                    ++i;
                } else {
                    break;
                }
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

void fn_parsedata(Interpreter& in, Call& c)
{
    const std::vector<std::string> words = split_words(c.str(1));
    if (words.empty()) return; // "param0" keeps its old value
    for (std::size_t n = 1; n <= words.size(); ++n) {
        // "param" and the character 48 + n: digits for the first nine words.
        std::string name = "param";
        // The first word goes to "param1", the ninth to "param9" and the tenth to "param:". At n =
        // 208 the sum wraps to 0 and the name stays "param".
        const char suffix = static_cast<char>(static_cast<std::uint8_t>(48 + n));
        if (suffix != '\0') name.push_back(suffix);
        set_variable(in, name, words[n - 1], 0, vflag::String);
        // Stops at the first variable that cannot be set. Words stored before it remain, while
        // "param0" is not given the new count.
        if (in.last_error != err::None) return;
    }
    const auto count = static_cast<std::int32_t>(words.size());
    set_variable(in, "param0", {}, count, vflag::Integer);
    if (in.last_error == err::None) c.result.set_integer(count);
}

void fn_environ(Interpreter& in, Call& c)
{
    std::string name(bounded(c.str(1), LineCapacity));
    // The lookup uses the upper-case name, so the script may write it in either case; a name that
    // is not found gives an empty text.
    for (char& ch : name) ch = platform::upper_case(ch);
    c.result.set_string(in.svc.environment.get(name).value_or(std::string()));
}

void fn_version(Interpreter&, Call& c) { c.result.set_string(msg::load(msg::VersionText)); }

std::string format_datetime(const platform::LocalTime& t, const IntlSettings& intl)
{
    DayDateTimeStyle style;
    style.clock = intl.time_format == 0 ? HourClock::Twelve : HourClock::TwentyFour;
    style.date_separator = date_separator_of(intl);
    style.time_separator = time_separator_of(intl);
    return day_date_time_text(t, intl, style);
}

void fn_datetime(Interpreter& in, Call& c) { c.result.set_string(format_datetime(in.svc.clock.local_time(), in.intl)); }

} // namespace script
