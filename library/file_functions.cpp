#include "library/file_functions.h"

#include "library/file_spec.h"
#include "script/interpreter.h"

#include <cstdint>
#include <limits>

namespace library {

using platform::DosPath;
using platform::FileSystem;
namespace attr = platform::attr;

namespace {

enum class Transfer { Copy, Move };

// Source specs and files of a list: separated by blanks or tabs; one holding them is written
// in double quotes, or is the whole list when that names an existing file (spec_list).
constexpr std::string_view ListSeparators = " \t";

// A script integer cannot hold more: sums beyond it stay at the largest value rather than
// wrapping into a wrong (even negative) number.
std::int32_t saturated(std::uint64_t value)
{
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value > max ? max : value);
}

bool same_drive(char a, char b) { return platform::upper_case(a) == platform::upper_case(b); }

// The space left on the destination drive, counted in clusters as the copy goes on.
struct SpaceBudget {
    // Read once per source spec and then counted down here, so the files of one spec share it. It
    // stays empty when the target is a device.
    std::optional<platform::FreeSpace> space;
    // False when the file does not fit; a drive whose space is unknown takes any file.
    bool take(std::uint64_t length)
    {
        // The second test also keeps the division below from dividing by zero.
        if (!space || space->bytes_per_cluster() == 0) return true;
        // Division rounds down, so one more cluster is counted. With clusters of 4096 bytes, 5000
        // bytes take 2 and an empty file takes 1; exactly 4096 bytes are charged 2, one more than
        // the data fills.
        const std::uint64_t clusters = length / space->bytes_per_cluster() + 1;
        if (clusters > space->available_clusters) return false;
        space->available_clusters -= clusters;
        return true;
    }
};

// Copies one found file onto its target (a file or a device); moving deletes the source once
// the target is complete.
err::Code copy_file(FileSystem& fs, const DosPath& source, const DosPath& target, const std::string& device,
                    SpaceBudget& budget, Transfer mode)
{
    const std::uint8_t attributes = fs.attributes(source).value_or(0);
    auto from = fs.open_read(source);
    if (!from) return err::CopyMoveFromOpen;
    // A device has no free space to run out of, so the source length is neither asked for nor
    // charged.
    if (device.empty()) {
        const auto length = from->length();
        if (!length) return err::CopyMoveFromLength;
        if (!budget.take(*length)) return err::CopyMoveNoRoom;
    }
    // This leaves the target's drive selected; the move branch below and the caller's loop switch
    // back to the source's drive.
    if (select_drive(fs, target.drive) != err::None) return err::CopyMoveToOpen;
    auto to = device.empty() ? fs.create_file(target) : fs.open_device(device);
    if (!to) return err::CopyMoveToOpen;
    bool ok = fs.copy_data(*from, *to);
    if (ok && device.empty()) to->copy_stamp(*from);
    // Committed last, and just when the data was copied. A failed commit counts as a failed copy,
    // so a move then keeps its source.
    ok = ok && to->commit();
    // Both streams are released before the attributes are set and the source is removed, so
    // neither step meets a file still held open here.
    to.reset();
    from.reset();
    if (!ok) return err::CopyMoveIo;
    // The target takes over the source's attributes plus Archive. This waits until writing is
    // over, as the source may be read-only. If its attributes could not be read, Archive stands
    // alone.
    if (device.empty()) fs.set_attributes(target, static_cast<std::uint8_t>(attributes | attr::Archive));
    // Reached after the target is complete, so a failure from here on leaves the file in both
    // places. Moving to a device removes the source as well.
    if (mode == Transfer::Move) {
        const err::Code code = select_drive(fs, source.drive);
        if (code != err::None) return code;
        if (!fs.remove_file(source)) return err::MoveRemoveSource;
    }
    return err::None;
}

err::Code copy_or_move_spec(Interpreter& in, std::string_view spec, std::string destination, Transfer mode)
{
    FileSystem& fs = in.svc.file_system;
    DriveGuard guard(fs);
    const platform::OperationScope operation(fs);
    auto source = parse_file_spec(in, spec, SpecRole::Source);
    if (!source) return err::CopyMoveFromIllegal;
    // A destination that ends as a drive or directory gets a name part, since the parser rejects a
    // spec without one: "B:\BACKUP\" becomes "B:\BACKUP\*.*". "LPT1:" also ends in a colon, but is
    // a device and stays as it is. An empty destination is left alone and fails in the parser.
    if (device_name(destination).empty() && !destination.empty() &&
        (destination.back() == ':' || destination.back() == '\\' || destination.back() == '/'))
        destination += "*.*";
    auto target_spec = parse_file_spec(in, destination, SpecRole::Destination);
    if (!target_spec) return err::CopyMoveToIllegal;
    // Judged by the root alone, so "LPT1.TXT" means the device too.
    const std::string device = device_name(target_spec->root);
    SpaceBudget budget;
    if (device.empty()) {
        budget.space = fs.free_space(target_spec->drive);
        // Several matches must not land on one name. "*.TXT" to "ALL.TXT" is refused, while
        // "*.TXT" to "*.BAK" passes because the source's extension is fixed. Devices skip this, as
        // they can take one file after another.
        if (source->root_wild && !target_spec->root_wild) return err::CopyMoveWildIntoFixedRoot;
        if (source->extension_wild && !target_spec->extension_wild) return err::CopyMoveWildIntoFixedExt;
    }
    err::Code code = select_drive(fs, source->drive);
    if (code != err::None) return code;
    // The matches are taken before anything is written, so targets made in the same
    // directory are never found again as sources.
    const auto found = matching_files(fs, *source, attr::ReadOnly);
    if (found.empty()) return err::CopyMoveNoMatch;
    for (const platform::FoundFile& file : found) {
        const DosPath from{source->drive, source->directory + file.name};
        const DosPath to{target_spec->drive, device.empty() ? map_found_name(*target_spec, file.name) : device};
        if (device.empty()) {
            const bool same_name = same_drive(from.drive, to.drive) && platform::same_name(from.path, to.path);
            // Checked before the target is created, because creating it comes before the source is
            // read. Names are compared first; same_file then asks the file system, which can
            // recognise one file under two names.
            if (same_name || fs.same_file(from, to)) return err::CopyMoveSameFile;
        }
        bool done = false;
        // Within one drive a rename does the move without copying data, replacing an existing
        // target. The space budget is not touched.
        if (device.empty() && mode == Transfer::Move && same_drive(from.drive, to.drive)) {
            switch (fs.rename_file(from, to, platform::Replace::Existing)) {
            case platform::RenameResult::Done: done = true; break;
            case platform::RenameResult::Failed: return err::MoveRenameSourceFailed;
            case platform::RenameResult::CrossDevice: break; // one drive over two file systems: copy
            }
        }
        if (!done) {
            code = copy_file(fs, from, to, device, budget, mode);
            if (code != err::None) return code;
        }
        // Copying may have left the target's drive selected, and the next file is read from the
        // source's.
        code = select_drive(fs, source->drive);
        if (code != err::None) return code;
    }
    return err::None;
}

// Runs one spec operation over each entry of a list; the first entry that fails stops it.
template <typename Each>
void for_each_entry(Interpreter& in, std::string_view list, err::Code overrun, Each each)
{
    for (const std::string& entry : spec_list(in.svc.file_system, list, ListSeparators)) {
        if (entry.size() > SpecEntryLimit) {
            in.last_error = overrun;
            return;
        }
        const err::Code code = each(entry);
        if (code != err::None) {
            in.last_error = code;
            return;
        }
    }
}

void copy_or_move(Interpreter& in, Call& c, Transfer mode)
{
    c.result.set_integer(0);
    const std::string destination = platform::unquoted_name(c.str(2));
    for_each_entry(in, c.str(1), err::CopyMoveOverrun,
                   [&](const std::string& spec) { return copy_or_move_spec(in, spec, destination, mode); });
}

err::Code delete_spec(Interpreter& in, std::string_view spec)
{
    FileSystem& fs = in.svc.file_system;
    DriveGuard guard(fs);
    const platform::OperationScope operation(fs);
    auto source = parse_file_spec(in, spec, SpecRole::Source);
    if (!source) return err::DeleteNameIllegal;
    const err::Code code = select_drive(fs, source->drive);
    if (code != err::None) return code;
    // Passes no attribute, unlike copying, moving and renaming, which pass ReadOnly.
    const auto found = matching_files(fs, *source, 0);
    if (found.empty()) return err::DeleteNoMatch;
    for (const platform::FoundFile& file : found)
        if (!fs.remove_file({source->drive, source->directory + file.name})) return err::DeleteFailed;
    return err::None;
}

err::Code rename_spec(Interpreter& in, std::string_view spec, std::string_view destination)
{
    FileSystem& fs = in.svc.file_system;
    DriveGuard guard(fs);
    const platform::OperationScope operation(fs);
    auto source = parse_file_spec(in, spec, SpecRole::Source);
    if (!source) return err::RenameFromIllegal;
    // The source's drive is the default here, so "D:OLD.TXT" to "NEW.TXT" stays on D. The
    // directory is not inherited: a target without one goes to that drive's current directory. A
    // target ending in a separator is not completed with "*.*" and is rejected.
    auto target = parse_file_spec(in, destination, SpecRole::Destination, source->drive);
    if (!target) return err::RenameToIllegal;
    if (!same_drive(source->drive, target->drive)) return err::RenameAcrossDrives;
    if (source->root_wild && !target->root_wild) return err::RenameWildIntoFixedRoot;
    if (source->extension_wild && !target->extension_wild) return err::RenameWildIntoFixedExt;
    const err::Code code = select_drive(fs, source->drive);
    if (code != err::None) return code;
    const auto found = matching_files(fs, *source, attr::ReadOnly);
    if (found.empty()) return err::RenameNoMatch;
    for (const platform::FoundFile& file : found) {
        const DosPath from{source->drive, source->directory + file.name};
        const DosPath to{target->drive, map_found_name(*target, file.name)};
        // An existing target is not replaced, and CrossDevice counts as a failure too, with no
        // copy in its place.
        if (fs.rename_file(from, to, platform::Replace::Never) != platform::RenameResult::Done)
            return err::RenameFailed;
    }
    return err::None;
}

} // namespace

void fn_filecopy(Interpreter& in, Call& c) { copy_or_move(in, c, Transfer::Copy); }

void fn_filemove(Interpreter& in, Call& c) { copy_or_move(in, c, Transfer::Move); }

void fn_filedelete(Interpreter& in, Call& c)
{
    c.result.set_integer(0);
    for_each_entry(in, c.str(1), err::DeleteOverrun, [&](const std::string& spec) { return delete_spec(in, spec); });
}

void fn_filerename(Interpreter& in, Call& c)
{
    c.result.set_integer(0);
    const std::string destination = platform::unquoted_name(c.str(2));
    for_each_entry(in, c.str(1), err::RenameOverrun,
                   [&](const std::string& spec) { return rename_spec(in, spec, destination); });
}

void fn_fileexist(Interpreter& in, Call& c)
{
    c.result.set_integer(in.svc.file_system.locate(platform::unquoted_name(c.str(1))) ? 1 : 0);
}

void fn_filelocate(Interpreter& in, Call& c)
{
    c.result.set_string(in.svc.file_system.locate(platform::unquoted_name(c.str(1))).value_or(std::string()));
}

void fn_filesize(Interpreter& in, Call& c)
{
    FileSystem& fs = in.svc.file_system;
    std::uint64_t total = 0;
    c.result.set_integer(0);
    // A list that is one file's name as the search finds it is that one name.
    const auto located = [&fs](std::string_view text) { return fs.locate(text).has_value(); };
    for (const std::string& name : platform::name_list(c.str(1), ListSeparators, located)) {
        if (name.size() > SpecEntryLimit) {
            in.last_error = err::FileSizeOverrun;
            return;
        }
        auto stream = platform::open_located(fs, name);
        if (!stream) {
            in.last_error = err::FileSizeNotFound;
            return;
        }
        const auto length = stream->length();
        if (!length) {
            in.last_error = err::FileSizeIo;
            return;
        }
        total += *length;
    }
    c.result.set_integer(saturated(total));
}

} // namespace library
