// What each component of the utility packages publishes, name and type, against the list its
// documentation gives: one table per class, of what the class adds to its base.
#include <fendrow/kestoflfind.h>
#include <glarrow/Eyes.h>
#include <halvorn/SCTree.h>
#include <larkspen/Ferrant.h>
#include <mirrowan/kestoNumora.h>
#include <orlamby/kestofinfo.h>
#include <quorrel/KestoVisScandro.h>
#include <tessaly/KestoScandro.h>
#include <yarvick/Mailslot.h>

#include <testing/PublishedList.h>
#include <vcl/ComCtrls.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;
using testing_support::TPublishedList;

// Checks the published properties of the utility components against tables of name and type
// written as text. Each call takes a class, the base its table is counted from, and the table. The
// base decides what a table must hold: most classes here are measured from TComponent, while the
// eyes and the tree view are measured from the visual class they extend. The checks are EXPECTs,
// so one class that differs doesn't hide the results for those after it.
TEST(UtilityPublishedLists, EachClassPublishesItsList) {
  // The shared base for the non-visual classes: what TComponent itself publishes stays out of
  // their tables.
  const TClass component = TComponent::StaticClass();
  // The types are plain text too, so renaming a property or its type still compiles here and shows
  // only when the test runs.
  EXPECT_TRUE(PublishesExactly(TFerrant::StaticClass(), component,
                               {{"FileName", "string"}, {"Items", "TStrings"}, {"RegistryRoot", "TRegRoots"}}));
  // The line scanner's list; the visual scanner publishes the same and its own.
  const TPublishedList scanner = {{"AllowNilTokens", "Boolean"},
                                  {"Version", "string"},
                                  {"QuoteChars", "string"},
                                  {"ConvertCase", "TScandroconvert"},
                                  {"Filename", "string"},
                                  {"FS", "string"},
                                  {"Action", "Integer"},
                                  {"Pattern", "string"},
                                  {"StartLine", "Integer"},
                                  {"EndLine", "Integer"},
                                  {"MatchQuotes", "Boolean"},
                                  {"FilterQuotes", "Boolean"},
                                  {"OnBegin", "TScandroEventtype"},
                                  {"OnEnd", "TScandroEventtype"},
                                  {"OnScan", "TScandroEventtype"},
                                  {"OnConvertCase", "TScandroEventtype"},
                                  {"OnParse", "TScandroEventtype"},
                                  {"OnError", "TScandroErrortype"}};
  // Spelling follows the class: this one has Filename where TFerrant and TFileFind have FileName.
  // OnError has a type of its own because its handler receives an error number and a text, while
  // the other events pass nothing.
  EXPECT_TRUE(PublishesExactly(TScandro::StaticClass(), component, scanner));
  // Measured from TComponent and not from TScandro, so the table must repeat the line scanner's 18
  // entries before its own 11, 29 in all. A property added to the shared list is therefore
  // expected of both classes.
  EXPECT_TRUE(PublishesExactly(TVisScandro::StaticClass(), component,
                               scanner + TPublishedList{{"OnPatternMatched", "TScandroEventtype"},
                                                        {"Visuals", "Boolean"},
                                                        {"Visualcaption", "string"},
                                                        {"Visualleft", "Integer"},
                                                        {"Visualtop", "Integer"},
                                                        {"KeepVisuals", "Boolean"},
                                                        {"OutputEmbraceChars", "string"},
                                                        {"OutputFile", "string"},
                                                        {"OutputSeparator", "string"},
                                                        {"OutputOverwrite", "Boolean"},
                                                        {"StepMode", "Boolean"}}));
  // A single entry: Path is the one property expected beyond the base.
  EXPECT_TRUE(PublishesExactly(TFileinfo::StaticClass(), component, {{"Path", "string"}}));
  EXPECT_TRUE(PublishesExactly(TFileFind::StaticClass(), component,
                               {{"FileName", "string"},
                                {"SearchDrive", "string"},
                                {"Sort", "Boolean"},
                                {"SearchSubDirs", "Boolean"}}));
  // Version is listed although setting it has no effect, since being published doesn't depend on
  // what the setter does. The finished words, read through GetAmountText, are not in the table.
  EXPECT_TRUE(PublishesExactly(TNumora::StaticClass(), component,
                               {{"Amount", "string"},
                                {"Money", "Boolean"},
                                {"SayCents", "Boolean"},
                                {"UpCase", "Boolean"},
                                {"Version", "string"}}));
  // With TGraphicControl as the base, entries such as Align, Visible and the mouse events count as
  // additions of TEyes, so they are listed beside its own Active and colours.
  EXPECT_TRUE(PublishesExactly(TEyes::StaticClass(), TGraphicControl::StaticClass(),
                               {{"Active", "Boolean"},
                                {"EyeColor", "TColor"},
                                {"PupilColor", "TColor"},
                                {"Align", "TAlign"},
                                {"DragCursor", "TCursor"},
                                {"DragMode", "TDragMode"},
                                {"ParentShowHint", "Boolean"},
                                {"PopupMenu", "TPopupMenu"},
                                {"ShowHint", "Boolean"},
                                {"Visible", "Boolean"},
                                {"OnClick", "TNotifyEvent"},
                                {"OnDblClick", "TNotifyEvent"},
                                {"OnDragDrop", "TDragDropEvent"},
                                {"OnDragOver", "TDragOverEvent"},
                                {"OnEndDrag", "TEndDragEvent"},
                                {"OnMouseDown", "TMouseEvent"},
                                {"OnMouseMove", "TMouseMoveEvent"},
                                {"OnMouseUp", "TMouseEvent"},
                                {"OnStartDrag", "TStartDragEvent"}}));
  // Measured from TTreeView, which keeps the tree view's own long list out and leaves only
  // AutoScroll.
  EXPECT_TRUE(PublishesExactly(TScrollableTreeView::StaticClass(), TTreeView::StaticClass(),
                               {{"AutoScroll", "Boolean"}}));
  // Handle is expected as a 64-bit integer, so a change of the handle's width alters the published
  // type and has to be matched here and in the client's table.
  EXPECT_TRUE(PublishesExactly(TMailslotServer::StaticClass(), component,
                               {{"MailslotName", "string"},
                                {"MaxMessageSize", "Integer"},
                                {"InheritHandle", "Boolean"},
                                {"ReadTimeOut", "Integer"},
                                {"Handle", "Int64"},  // a handle: 64 bits on this platform
                                {"MessagePolling", "Boolean"},
                                {"ThreadPriority", "TThreadPriority"},
                                {"Interval", "Integer"},
                                {"OnNewMessage", "TNotifyEvent"}}));
  // The client has Receiver and ReceiverName to choose where it sends, and none of the server's
  // polling, timeout or thread entries.
  EXPECT_TRUE(PublishesExactly(TMailslotClient::StaticClass(), component,
                               {{"MailslotName", "string"},
                                {"ReceiverName", "string"},
                                {"Receiver", "TReceiverType"},
                                {"Handle", "Int64"}}));
  // OnNewMessage has the server's event name but another type, TNewMessageEvent in place of
  // TNotifyEvent, so a handler for one doesn't fit the other. No Handle is expected here, unlike
  // in the server and the client.
  EXPECT_TRUE(PublishesExactly(TMailslotTerminal::StaticClass(), component,
                               {{"Interval", "Integer"},
                                {"MailslotName", "string"},
                                {"Receiver", "TReceiverType"},
                                {"ReceiverName", "string"},
                                {"OnNewMessage", "TNewMessageEvent"}}));
}

}  // namespace
