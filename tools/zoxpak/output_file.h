// The archive being created: written under a temporary name next to its final
// name and renamed when it is complete, so that a failed or interrupted run leaves
// no partial archive (and an existing archive of that name stays as it was).
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  // Deletes the temporary file unless Commit succeeded.
  ~OutputFile();

  bool Create(const std::string &finalPath, std::string *error);
  // Flushes, closes and renames the temporary file to the final name.
  bool Commit(std::string *error);

  std::FILE *Stream() const { return stream; }
  const std::string &TemporaryPath() const { return temporaryPath; }

 private:
  void Discard();

  std::string finalPath;
  std::string temporaryPath;
  std::FILE *stream = nullptr;
};
