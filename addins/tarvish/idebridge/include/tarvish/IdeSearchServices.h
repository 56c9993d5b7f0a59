// TIdeSearchServices: the search thread's tool services answered by the host IDE through the
// tool-services object an add-in receives. Every operation goes through the host's
// thread-safe reads, so the search may call them from its worker threads.
#pragma once
#include <tarvish/SearchToolServices.h>

class TIdeServices;

class TIdeSearchServices : public TSearchToolServices {
public:
  explicit TIdeSearchServices(TIdeServices* services) : services_(services) {}
  std::vector<std::string> ProjectUnitFiles() override;
  bool ActiveFileHasView() override;
  bool FileIsOpen(const std::string& fileName) override;
  bool ReadEditorText(const std::string& fileName, std::string& text) override;

private:
  TIdeServices* services_;
};
