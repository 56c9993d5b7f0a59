// TSearchResultsView: the search form's side of a search, as the search thread sees it: the
// result tree, the status text and the error box. The thread calls it only on the main
// (user-interface) thread, from its two synchronised methods.
#pragma once
#include <string>

class TSearchResultsView {
public:
  virtual ~TSearchResultsView();

  // Holds repaints of the result tree while it is rebuilt.
  virtual void BeginTreeUpdate() = 0;
  virtual void EndTreeUpdate() = 0;
  // A new root node for a file: text is what the tree shows, fileName the real name to open.
  // Returns the node's handle for AddLineNode, SelectNode and ExpandNode.
  virtual int AddFileNode(const std::string& text, const std::string& fileName) = 0;
  // A child of a file node carrying the hit's line number.
  virtual void AddLineNode(int fileNode, const std::string& text, int line) = 0;
  virtual void SelectNode(int node) = 0;
  virtual void ExpandNode(int node) = 0;
  virtual void FullExpand() = 0;
  virtual std::string GetStatusText() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // A message box with the error icon and an OK button.
  virtual void ShowError(const std::string& message) = 0;
};
