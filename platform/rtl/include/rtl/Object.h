// TObject: the root of every class-library object. Lists hold TObject pointers (a string
// list's Objects, a thread's owner), and the class layer adds class metadata on top of it.
#pragma once
#include <string>

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  // The class's name as the class library spells it ("TStringList").
  virtual std::string ClassName() const;
};
