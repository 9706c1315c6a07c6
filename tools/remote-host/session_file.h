// The file the virtual remote records its session into. Nothing of the
// user's is put at risk by it: an existing file is replaced only when asked
// to, and then only once the recording has ended whole (until then it is
// written beside it); the plug-in's configuration file is never written;
// every write is checked. Portable: storage/file_replace.h does the steps.
#pragma once

#include <cstdio>
#include <string>

class SessionFile {
 public:
  SessionFile() = default;
  // A new file not finished keeps what was written; a replacement not
  // finished is removed, and the file it was to replace stays.
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // Starts the recording at `path`: a new file, or with `replace` one that
  // takes the place of an existing regular file when Finish succeeds.
  // Refused: `path` naming `configPath` (the configuration the plug-in
  // reads, however spelt), something that is not a regular file, or an
  // existing file without `replace`. False with Error() saying why.
  bool Open(const char* path, bool replace, const char* configPath);
  // Writes `lines` and pushes them to the file, so that a session cut short
  // keeps what was recorded. False once any write has failed: the first
  // failure ends the recording and removes its file; Error() says why.
  bool Write(const std::string& lines);
  // Ends the recording and, with `replace`, puts it in place. False with
  // Error() when anything failed, the file then removed.
  bool Finish();

  bool IsOpen() const { return Stream != nullptr; }
  bool Failed() const { return !Reason.empty(); }
  // "the recording "PATH" ...": what went wrong, in a sentence without the
  // program's name.
  const std::string& Error() const { return Reason; }

 private:
  void Fail(const std::string& what, int error);
  void Abandon();

  std::FILE* Stream = nullptr;
  std::string Path;     // as given, for messages
  std::string Target;   // where the recording ends up (a link's file, with `replace`)
  std::string Writing;  // the file written now: Target itself, or a temporary beside it
  bool Replace = false;
  bool Existed = false;  // a file of the user's is there, to be replaced at the end
  std::string Reason;
};
