// Writing a configuration: the bytes in memory, then the file in one step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class ConfigWriter;

// The temporary file a save in this process is writing now, or null; a
// signal handler may remove it with unlink/DeleteFile, as reading it is
// lock-free.
extern std::atomic<const char*> SaveTemporaryPath;

// The format version the writer writes; the reader reads newer versions as
// this one.
constexpr std::uint8_t ConfigFormatVersion = 3;
class ControlSetList;

// Appends the whole list in the current format to `out`. False when memory
// runs out.
bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out);

// Writes the list to `path` through a temporary file, which then takes the
// place of `path` in one step. With `replaceExisting` false the save fails
// when anything of the name `path` exists, decided by that last step itself
// so that nothing created meanwhile is replaced. With `replaceExisting` true
// only a regular file is replaced; a symbolic link to one stays, and the
// file it names is replaced (the temporary file then lies beside that file);
// a folder, FIFO, device, or a link to one of them or to nothing, is refused.
// A read-only file is refused with EROFS. A list whose file would be larger
// than MaxConfigFileSize, which no reader takes, is refused with EFBIG
// before any file is created. True only once the new file and its name in
// the folder are on the disk (as far as the system lets a program push
// them), so that a save that has returned survives a power cut. On failure
// nothing of the user's has changed, nothing is left behind, and errno holds
// the reason. ControlSetList::Save is this with `replaceExisting` true.
bool SaveConfiguration(const ControlSetList& list, const char* path, bool replaceExisting);

// Writes `size` bytes to `path` the same safe way: a temporary file beside
// it, checked writes, then one step that puts it in place (refusing anything
// of that name unless `replaceExisting`). cfgtool writes its text files so.
bool WriteFileSafely(const char* path, const std::uint8_t* data, std::size_t size, bool replaceExisting);

// The last bytes of a temporary file while a save writes it, and only then:
// the save puts them past the end of the new bytes before it writes any of
// them, and cuts them off once every byte is on the disk. A file named as a
// temporary file of the target, held by no save, that ends in them is what
// an interrupted save (a kill, a crash, a power cut) left behind.
constexpr char InterruptedSaveMark[] =
    "\n[Tobrelfin: an interrupted save left this file behind; it may be deleted. 5c0e9b27d4a1f863]\n";

// Creates the temporary file a save of `path` writes first: beside it and of
// the same length, so that a path at the system's length limit still saves,
// named after it with its last character replaced ("Tobrelfin.cfg" saves
// through "Tobrelfin.cf~"), and new: a name that is taken is passed over,
// never opened. First it removes what interrupted saves of `path` left
// under those names (files that end in InterruptedSaveMark and that no save
// holds); files that are not such leftovers stay, and when they take every
// such name, the last two (then three) characters are replaced. The file is
// made holding InterruptedSaveMark and held until it is closed
// (CreateMarkedFile). Returns the open stream and
// sets `temporaryPath` (released by the caller with delete[]); null, with
// `temporaryPath` null and the reason in errno, for an empty path, when
// memory runs out, or when no name can be created for another reason than
// being taken.
std::FILE* CreateTemporaryFor(const char* path, char*& temporaryPath);
