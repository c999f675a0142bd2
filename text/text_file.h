#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_buffer.h"
#include "base/wstring.h"
#include "text/text_encoding.h"

// Whole text files in a named or detected charset. Files are written to a
// temporary name in the same folder, flushed and renamed into place, so a
// failed write leaves the old file whole.

enum class FileReadStatus {
  kOk,          // read (possibly an empty file)
  kMissing,     // no such file
  kUnreadable,  // it exists but could not be read (a folder, no permission, an I/O error)
  kNotRegular,  // links followed, it is no regular file (a FIFO, a device, a socket)
  kTooLarge,    // it holds more than kMaxReadBytes
};

// The most a whole-file read takes in.
inline constexpr int64_t kMaxReadBytes = int64_t{64} << 20;

// The whole contents of a file; an empty buffer when it cannot be read, which
// `status` tells apart from an empty file. Only a regular file of at most
// kMaxReadBytes is read, and the open never waits (for a FIFO's writer, say).
CByteBuffer ReadFileContents(const CWString& path, FileReadStatus* status = nullptr);

// What an atomic write does with a symbolic link at its path.
enum class LinkWrite {
  kThrough,  // writes the file the link leads to; the link stays
  kReplace,  // replaces the link itself; what it led to stays untouched
};

// The removal of stale temporaries (see WriteFileAtomically) for many writes
// into the same folders: each folder is listed once, at its first write, and
// the stale temporaries found of a file are removed at its first write.
// Safe on any thread.
class CStaleTemporarySweep {
 public:
  // `dir` and `name` are the native folder and file name of a target.
  void Sweep(const std::string& dir, const std::string& name);

 private:
  std::mutex mutex_;
  // Folder -> target name -> its stale temporaries' entries.
  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
      folders_;
};

// Writes bytes to a file through a temporary name in the same folder, flushed
// and renamed into place; the folder is created first. The new file takes the
// old file's permissions, or `mode` (by default 0666 less the umask) when there
// is no old file. False, with the old file untouched, when anything fails.
// The temporary's name holds the writer's process id (and a copy of the
// target's name, cut to keep it within the file systems' 255 bytes); a write
// first removes the temporaries of the same target that it finds left by
// processes that no longer run (killed mid-way). With a sweep the folder is
// not listed at each write (see CStaleTemporarySweep).
bool WriteFileAtomically(const CWString& path, std::string_view bytes, int mode = -1,
                         LinkWrite links = LinkWrite::kThrough,
                         CStaleTemporarySweep* sweep = nullptr);

// The bytes of a file (or of `bytes` itself when the path is empty) decoded
// into UTF-16LE code units, less their BOM. An empty charset asks for
// detection and receives the detected name; "ANSI" is replaced by the ANSI
// charset name. utf8Bom becomes true when the bytes are UTF-8 with a BOM.
CByteBuffer DecodeFileBytes(CByteBuffer& bytes, const CWString& path, CWString& charset,
                            bool& utf8Bom, FileReadStatus* status = nullptr,
                            CharsetConversionReport* report = nullptr);

// The text of a file, as DecodeFileBytes decodes it. A missing or unreadable
// file gives "" and says so through `status`.
CWString ReadTextFile(const CWString& path, CWString& charset, bool& utf8Bom,
                      FileReadStatus* status = nullptr, CharsetConversionReport* report = nullptr);

// Writes UTF-16LE code units to a file in a charset, with the charset's BOM
// ("ANSI" is replaced as above). False for an empty path or a failed write.
// A character the charset cannot hold is written as "?" and reported through
// `report` (`unrepresentable`); a charset no converter knows writes nothing
// and gives false.
// `mode` is as for WriteFileAtomically.
bool WriteCharsetFile(const CByteBuffer& utf16le, const CWString& path, CWString& charset,
                      bool utf8Bom, CharsetConversionReport* report = nullptr, int mode = -1);

// The same for a text.
bool WriteTextFile(const CWString& text, const CWString& path, CWString& charset, bool utf8Bom,
                   CharsetConversionReport* report = nullptr, int mode = -1);
