#include "text/text_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NativePath(const CWString& path) { return path.ToUtf8(); }

// Owns one descriptor, so early returns close it too. Copying is disabled because two owners would
// close the same number twice, and the second close could hit a file opened in between.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  bool Close() {
    // The member is cleared before closing, so the destructor cannot close the number again. The
    // result matters to writers because some write errors surface only at close.
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept fewer bytes than offered, so the accepted part is dropped and the loop
    // offers the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a write lands in: a symbolic link is written through, not replaced.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
  }
  return path;
}

// How the names of a target's temporaries begin: "." + the target's name +
// ".tmp-", the name's copy cut (never inside a UTF-8 sequence) so that the
// whole temporary name stays within the file systems' 255 bytes.
std::string TemporaryPrefix(const std::string& name) {
  // The three numbers after the prefix take at most 10 digits each, and
  // two "-" between them.
  constexpr size_t kNameRoom = 255 - std::string_view("..tmp-").size() - 32;
  size_t keep = std::min(name.size(), kNameRoom);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  std::string prefix = ".";
  prefix.append(name, 0, keep);
  return prefix.append(".tmp-");
}

std::string TemporaryName(const std::string& dir, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  unsigned salt = static_cast<unsigned>(std::random_device{}());
  return dir + "/" + TemporaryPrefix(name) + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(salt);
}

// The process id in the name of a temporary that TemporaryName made for the
// file whose temporaries begin with `prefix`; 0 for any other name.
pid_t WriterOfTemporary(std::string_view entry, std::string_view prefix) {
  if (entry.substr(0, prefix.size()) != prefix) return 0;
  entry.remove_prefix(prefix.size());
  // pid-counter-salt, each a decimal number.
  int64_t fields[3] = {};
  for (int i = 0; i < 3; ++i) {
    size_t digits = 0;
    // Stopping at 18 digits keeps the value within int64_t. A longer number leaves a digit where
    // '-' or the end is expected, so the name is rejected.
    while (digits < entry.size() && digits < 18 && entry[digits] >= '0' && entry[digits] <= '9') {
      fields[i] = fields[i] * 10 + (entry[digits] - '0');
      ++digits;
    }
    if (digits == 0) return 0;
    entry.remove_prefix(digits);
    if (i < 2) {
      if (entry.empty() || entry.front() != '-') return 0;
      entry.remove_prefix(1);
    }
  }
  // The process id must be positive because kill treats 0 and negative numbers as process groups.
  if (!entry.empty() || fields[0] <= 0 || fields[0] > INT_MAX) return 0;
  return static_cast<pid_t>(fields[0]);
}

// Whether the entry of the folder `dirFd` is the user's own temporary,
// written by `writer`, whose process is gone.
bool IsStaleTemporary(int dirFd, const char* entry, pid_t writer) {
  if (writer == 0 || writer == getpid()) return false;
  if (kill(writer, 0) == 0 || errno != ESRCH) return false;  // it runs, or may
  struct stat st;
  return fstatat(dirFd, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == geteuid();
}

// Removes what writes of `name` killed mid-way left in `dir`: the user's own
// temporaries of that name whose process is gone.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return;
  const std::string prefix = TemporaryPrefix(name);
  while (const dirent* entry = readdir(folder)) {
    if (IsStaleTemporary(dirfd(folder), entry->d_name, WriterOfTemporary(entry->d_name, prefix)))
      unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

// The writer of a temporary of any target, whose name goes to `name`; 0
// for any other entry. The name ends at the last ".tmp-".
pid_t WriterOfAnyTemporary(std::string_view entry, std::string_view& name) {
  const size_t tmp = entry.rfind(".tmp-");
  if (entry.size() < 2 || entry[0] != '.' || tmp == std::string_view::npos || tmp < 2) return 0;
  name = entry.substr(1, tmp - 1);
  return WriterOfTemporary(entry, entry.substr(0, tmp + 5));
}

}  // namespace

void CStaleTemporarySweep::Sweep(const std::string& dir, const std::string& name) {
  std::vector<std::string> stale;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto [folder, first] = folders_.try_emplace(dir);
    if (first) {
      if (DIR* listing = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(listing)) {
          std::string_view target;
          const pid_t writer = WriterOfAnyTemporary(entry->d_name, target);
          if (IsStaleTemporary(dirfd(listing), entry->d_name, writer))
            folder->second[std::string(target)].emplace_back(entry->d_name);
        }
        closedir(listing);
      }
    }
    // The temporaries hold the cut copy of a long name.
    const std::string prefix = TemporaryPrefix(name);
    const auto found = folder->second.find(prefix.substr(1, prefix.size() - 6));
    if (found == folder->second.end()) return;
    stale.swap(found->second);
    folder->second.erase(found);
  }
  for (const std::string& entry : stale) {
    std::string_view target;
    const std::string path = dir + "/" + entry;
    if (IsStaleTemporary(AT_FDCWD, path.c_str(), WriterOfAnyTemporary(entry, target)))
      unlink(path.c_str());
  }
}

namespace {}  // namespace

CByteBuffer ReadFileContents(const CWString& path, FileReadStatus* status) {
  auto report = [status](FileReadStatus s) {
    if (status) *status = s;
  };
  CByteBuffer out;
  if (path.IsEmpty()) {
    report(FileReadStatus::kMissing);
    return out;
  }
  // Non-blocking, so that a FIFO is refused instead of waiting for a writer;
  // regular files ignore the flag.
  FileDescriptor fd(open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    report(errno == ENOENT || errno == ENOTDIR ? FileReadStatus::kMissing
                                               : FileReadStatus::kUnreadable);
    return out;
  }
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    report(FileReadStatus::kUnreadable);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    report(FileReadStatus::kNotRegular);
    return out;
  }
  if (st.st_size > kMaxReadBytes) {
    report(FileReadStatus::kTooLarge);
    return out;
  }
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd.Get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      report(FileReadStatus::kUnreadable);
      return out;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<size_t>(n));
    // A file that grows while it is read, or tells no size.
    if (data.size() > static_cast<size_t>(kMaxReadBytes)) {
      report(FileReadStatus::kTooLarge);
      return out;
    }
  }
  report(FileReadStatus::kOk);
  return CByteBuffer(std::string_view(data));
}

bool WriteFileAtomically(const CWString& path, std::string_view bytes, int mode, LinkWrite links,
                         CStaleTemporarySweep* sweep) {
  if (path.IsEmpty()) return false;
  const bool through = links == LinkWrite::kThrough;
  std::string target = through ? ResolveTarget(NativePath(path)) : NativePath(path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a failure shows when the file is opened

  struct stat old;
  bool hadOld = (through ? stat(target.c_str(), &old) : lstat(target.c_str(), &old)) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return false;
  // A link that is replaced has no permissions of its own to pass on.
  if (hadOld && S_ISLNK(old.st_mode)) hadOld = false;
  mode_t createMode = mode >= 0 ? static_cast<mode_t>(mode) : 0666;
  if (sweep) {
    sweep->Sweep(dir, name);
  } else {
    RemoveStaleTemporaries(dir, name);
  }

  std::string tmp;
  int raw = -1;
  for (int attempt = 0; attempt < 8 && raw < 0; ++attempt) {
    tmp = TemporaryName(dir == "/" ? "" : dir, name);
    raw = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) return false;
  FileDescriptor fd(raw);
  bool ok = WriteAll(fd.Get(), bytes);
  if (ok && hadOld && mode < 0) ok = fchmod(fd.Get(), old.st_mode & 07777) == 0;
  if (ok && mode >= 0) ok = fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0;
  ok = ok && fsync(fd.Get()) == 0;
  ok = fd.Close() && ok;
  ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; the data are already on disk.
  FileDescriptor dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Get() >= 0) fsync(dirFd.Get());
  return true;
}

CByteBuffer DecodeFileBytes(CByteBuffer& bytes, const CWString& path, CWString& charset,
                            bool& utf8Bom, FileReadStatus* status,
                            CharsetConversionReport* report) {
  if (!path.IsEmpty()) {
    bytes = ReadFileContents(path, status);
  } else if (status) {
    *status = FileReadStatus::kOk;
  }
  std::string_view data = bytes.View();
  int32_t skip = 0;
  if (!charset.IsEmpty()) {
    CWString f = charset.UpperAscii();
    // A BOM is skipped only when it belongs to the charset the caller named; otherwise its bytes
    // are decoded like the rest.
    if (f == u"UTF-8" && data.substr(0, 3) == "\xEF\xBB\xBF")
      skip = 3;
    else if ((f == u"UTF-16" || f == u"UTF-16LE") && data.substr(0, 2) == "\xFF\xFE")
      skip = 2;
    else if (f == u"UTF-16BE" && data.substr(0, 2) == "\xFE\xFF")
      skip = 2;
  } else {
    // DetectCharset leaves skip alone when it finds no BOM, so the starting 0 is needed.
    charset = DetectCharset(bytes, false, skip);
  }
  // The flag is only ever raised here, so the caller must set it to false beforehand.
  if (skip != 0 && charset.UpperAscii() == u"UTF-8") utf8Bom = true;
  CWString to(u"UTF-16");
  return ConvertCharset(bytes, charset, to, skip, report);
}

CWString ReadTextFile(const CWString& path, CWString& charset, bool& utf8Bom,
                      FileReadStatus* status, CharsetConversionReport* report) {
  CByteBuffer bytes;
  CByteBuffer units = DecodeFileBytes(bytes, path, charset, utf8Bom, status, report);
  if (path.IsEmpty() && status) *status = FileReadStatus::kMissing;  // no file to read
  return CWString::FromUtf16LE(units.Data(), units.Size());
}

bool WriteCharsetFile(const CByteBuffer& utf16le, const CWString& path, CWString& charset,
                      bool utf8Bom, CharsetConversionReport* report, int mode) {
  CWString from(u"UTF-16");
  CharsetConversionReport local;
  CByteBuffer data = ConvertCharset(utf16le, from, charset, 0, &local);
  // The flags are merged, so one report can collect the results of several writes. The decision
  // below uses local, which holds this conversion alone.
  if (report) {
    report->unrepresentable = report->unrepresentable || local.unrepresentable;
    report->malformed = report->malformed || local.malformed;
    report->unknownCharset = report->unknownCharset || local.unknownCharset;
  }
  // An unknown charset would write an empty file over the old one.
  if (local.unknownCharset || path.IsEmpty()) return false;
  // The BOM is chosen after the conversion because ConvertCharset may have replaced "ANSI" in
  // charset with the real name.
  CByteBuffer out = CharsetBom(charset, utf8Bom);
  out.Append(data.Data(), data.Size());
  return WriteFileAtomically(path, out.View(), mode);
}

bool WriteTextFile(const CWString& text, const CWString& path, CWString& charset, bool utf8Bom,
                   CharsetConversionReport* report, int mode) {
  return WriteCharsetFile(CByteBuffer(std::string_view(text.ToUtf16LE())), path, charset, utf8Bom,
                          report, mode);
}
