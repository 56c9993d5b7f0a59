// TSearchToolServices: what the search thread needs of the host IDE's tool-services object.
// The IDE host implements it over its expert interface (the project's units, open files and
// editor readers); tests implement it with a fake.
//
// The operations are called on the search's threads, FileIsOpen and ReadEditorText possibly
// from several at once. The host must make each one safe to call from there (the real host
// runs them on its main thread or under its editor lock): the search never touches an IDE
// object itself, and it reads an editor's text only as one whole copy taken at one moment.
#pragma once
#include <string>
#include <vector>

class TSearchToolServices {
public:
  virtual ~TSearchToolServices();

  // The unit file names of the IDE's current project, in the IDE's order; empty without one.
  virtual std::vector<std::string> ProjectUnitFiles() = 0;
  // Whether the IDE's current file has an editor with at least one view open.
  virtual bool ActiveFileHasView() = 0;
  // Whether file is open in the IDE.
  virtual bool FileIsOpen(const std::string& fileName) = 0;
  // A copy of the whole text of file's open editor buffer, taken at one moment; false when the
  // file has no editor (the search then reads the file from disk).
  virtual bool ReadEditorText(const std::string& fileName, std::string& text) = 0;
};
