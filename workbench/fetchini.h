// The reader of the site table: a plain text file of "name = value" lines,
// read one record at a time, a record being a run of lines that gives each
// requested field exactly once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TIniFetching {
public:
  // Opens nothing: a missing file is only reported by the first FetchNext.
  TIniFetching(const std::string& NameOfFile, int32_t NbFields, const std::vector<std::string>& Champs);
  ~TIniFetching();
  TIniFetching(const TIniFetching&) = delete;
  TIniFetching& operator=(const TIniFetching&) = delete;

  // The file and the fields to read; `Champs` holds at least `NbFields`
  // names. The next FetchNext starts at the first line of the file.
  void setFields(const std::string& NameOfFile, int32_t NbFields, const std::vector<std::string>& Champs);
  // Reads the next complete record: true when one was read, false at the end
  // of the file. Throws platform::Exception with an English message when the
  // file is missing or malformed, and the platform's input/output error when
  // it cannot be read.
  bool FetchNext();
  // The current record's value of a requested field, whatever the case of
  // its name; empty for a name not requested and before the first record.
  std::string GetValueByName(const std::string& FieldName) const;

private:
  void Fermer();
  // The next line without its end (LF, CR LF or a lone CR); false at the end of the file.
  bool LireLigne(std::string& ligne);
  [[noreturn]] void Echouer(const char* message);

  std::vector<std::string> FieldsList;
  std::vector<std::string> ValuesList;
  bool FileSet = false;
  bool FieldsSet = false;
  bool FileOpen = false;
  std::FILE* iniFile = nullptr;
  std::string iniName;
  int32_t FieldsCount = 0;
};
