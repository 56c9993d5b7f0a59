/*
 * Checks TStringList and the TStrings base it shares with other lists: sorting, duplicates,
 * searching, objects, name=value pairs, comma text, line text, change callbacks and files. Many
 * tests run a table of cases through a fresh list and compare its contents, read out by Items,
 * with an expected vector. Text handling is checked in both directions, since what a list writes
 * has to be readable again. The last test uses a small descendant with plain storage methods, so
 * that the base class's own implementations are run instead of those of TStringList.
 */
#include "FilesTestSupport.h"

#include <rtl/Exceptions.h>
#include <rtl/Streams.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<std::string> Items(TStrings& list) {
  std::vector<std::string> result;
  for (Integer i = 0; i < list.GetCount(); ++i) result.push_back(list.Get(i));
  return result;
}

// The strings go through Add, so a sorted list puts them in its own order and applies its
// duplicates rule instead of keeping the order given.
void Fill(TStrings& list, const std::vector<std::string>& items) {
  list.Clear();
  for (const auto& s : items) list.Add(s);
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(StringList, SortedAddFollowsTheDuplicatesRule) {
  struct Case {
    TDuplicates duplicates;
    Strings expected;
  } cases[] = {
      {dupIgnore, {"apple", "Banana", "cherry"}},
      {dupAccept, {"apple", "Banana", "banana", "BANANA", "cherry"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.duplicates);
    // "Banana", "banana" and "BANANA" are equal to the collation. With dupIgnore the first one
    // added stays, so the list ends with three strings, and with dupAccept it keeps all five.
    for (const char* s : {"cherry", "Banana", "apple", "banana", "BANANA"}) list.Add(s);
    // The order among strings equal by the collation is not fixed: compare in order, then as
    // sets.
    Strings items = Items(list);
    ASSERT_EQ(items.size(), c.expected.size());
    for (size_t i = 0; i + 1 < items.size(); ++i) EXPECT_LE(AnsiCompareText(items[i], items[i + 1]), 0);
    Strings sortedItems = items, sortedExpected = c.expected;
    std::sort(sortedItems.begin(), sortedItems.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedItems, sortedExpected);
    if (c.duplicates == dupIgnore) {
      EXPECT_EQ(items, c.expected);
      EXPECT_EQ(list.Add("BANANA"), 1);  // the index of the string already there
    }
  }
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupError);
  list.Add("one");
  try {
    list.Add("ONE");
    FAIL() << "duplicate accepted";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  // The refused string must not have been stored before the exception was raised.
  EXPECT_EQ(list.GetCount(), 1);
}

// A sorted list given its whole text (Text, LoadFromFile) holds exactly what adding the lines
// one by one gives, under each duplicates rule.
TEST_F(TempFolderTest, SortedStringListGivenItsTextHoldsWhatAddingLineByLineGives) {
  // The fixed seed gives the same words on each run, so a failure can be repeated.
  std::mt19937 random(11);
  std::string many;
  for (int i = 0; i < 500; ++i) {
    // 500 draws from 200 numbers are sure to repeat, and the "W" and "w" prefixes add words that
    // differ only in case. Both kinds of duplicate therefore occur in the large text.
    std::string word = std::to_string(random() % 200);
    if (random() % 3 == 0) word = "W" + word;
    if (random() % 3 == 1) word = "w" + word;
    many += word + (i % 7 == 0 ? "\n" : "\r\n");
  }
  const std::string texts[] = {"",
                               "cherry\r\nBanana\napple\rbanana\r\nBANANA\r\n",
                               "b\r\n\r\nB\r\na\r\n\r\nA\r\nb",
                               many};
  for (TDuplicates duplicates : {dupIgnore, dupAccept, dupError}) {
    for (const std::string& text : texts) {
      TStringList byLine, whole;
      for (TStringList* list : {&byLine, &whole}) {
        // Added before sorting is switched on, this string must be gone afterwards: Clear removes
        // it from one list and SetTextStr has to remove it from the other.
        list->Add("left from before");
        list->SetSorted(true);
        list->SetDuplicates(duplicates);
      }
      bool lineRefused = false, wholeRefused = false;
      try {
        byLine.Clear();
        // A plain splitter that serves as the reference. It takes "\r\n" as one line end and a
        // lone "\r" or "\n" as one each. For "b\r\n\r\nB" it adds "b", moves p to 3, adds an empty
        // line, moves p to 5 and adds "B". A line end at the very end of the text adds no further
        // empty line, because p has then reached the size.
        for (size_t p = 0; p < text.size();) {
          size_t end = text.find_first_of("\r\n", p);
          if (end == std::string::npos) end = text.size();
          byLine.Add(text.substr(p, end - p));
          p = end;
          if (p < text.size() && text[p] == '\r') ++p;
          if (p < text.size() && text[p] == '\n') ++p;
        }
      } catch (const EStringListError&) {
        lineRefused = true;
      }
      try {
        whole.SetTextStr(text);
      } catch (const EStringListError&) {
        wholeRefused = true;
      }
      EXPECT_EQ(wholeRefused, lineRefused) << int(duplicates) << ": " << text.substr(0, 40);
      // The contents are compared after a refusal too. With dupError and "cherry, Banana, apple,
      // banana" both lists must stop at the fourth line and hold the three before it, so sorting
      // the whole text first and then looking for duplicates would not do.
      EXPECT_EQ(Items(whole), Items(byLine)) << int(duplicates) << ": " << text.substr(0, 40);
    }
  }
  // LoadFromFile takes the same way.
  const std::string file = Path("words.txt");
  {
    TStringList source;
    // This list is unsorted, so the file keeps the words in their original order with their
    // duplicates, and loading has real sorting to do.
    source.SetTextStr(many);
    source.SaveToFile(file);
  }
  TStringList loaded, byLine;
  for (TStringList* list : {&loaded, &byLine}) {
    list->SetSorted(true);
    list->SetDuplicates(dupAccept);
  }
  loaded.LoadFromFile(file);
  TStringList source;
  source.SetTextStr(many);
  for (Integer i = 0; i < source.GetCount(); ++i) byLine.Add(source.Get(i));
  EXPECT_EQ(Items(loaded), Items(byLine));
}

TEST(StringList, FindGivesTheFirstOfEqualStringsAndTheInsertPlace) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  // The sorted order is "a", three strings equal to "b", two "d" and "f", so "b" starts at 1, "d"
  // at 4 and "f" at 6. A failed Find gives the place for an insert: "c" belongs at 4, before the
  // first "d", and "z" at 7, which is the count.
  for (const char* s : {"b", "d", "b", "a", "B", "d", "f"}) list.Add(s);
  Integer index = -1;
  EXPECT_TRUE(list.Find("B", index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(list.Find("d", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(list.Find("c", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(list.Find("z", index));
  EXPECT_EQ(index, 7);
  EXPECT_EQ(list.IndexOf("F"), 6);
  EXPECT_EQ(list.IndexOf("e"), -1);
}

TEST(StringList, SortUsesTheSharedCollation) {
  // The first accented literal is split in two because "c" is a hex digit and would otherwise be
  // read as part of the escape.
  std::vector<std::string> words = {"zebra", "\xC9" "cole", "apple", "Apple", "ecole", "10", "9", "b-c", "bc",
                                    "M\xE4rz", "Marz", "mary", "", "\xC6on", "Zoo"};
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    // Each round starts from another order, so the result cannot depend on a lucky arrangement of
    // the input.
    std::shuffle(words.begin(), words.end(), random);
    TStringList list;
    Fill(list, words);
    list.Sort();
    Strings items = Items(list);
    for (size_t i = 0; i + 1 < items.size(); ++i)
      EXPECT_LE(AnsiCompareText(items[i], items[i + 1]), 0) << items[i] << " / " << items[i + 1];
    // A sorted list finds every string by binary search.
    list.SetSorted(true);
    // The exact index is not checked, since strings such as "apple" and "Apple" may compare as
    // equal and then have no fixed order.
    for (const auto& w : words) EXPECT_GE(list.IndexOf(w), 0) << w;
  }
}

TEST(StringList, CustomSortAndUnsortedSearch) {
  TStringList list;
  Fill(list, {"ccc", "a", "bb", "dddd"});
  // The callback gets two indexes, not strings, and a negative result puts i first. For "ccc" and
  // "a" it gives 1 - 3 = -2, so the longer string comes first. The sizes are cast before
  // subtracting because the unsigned difference would wrap around.
  list.CustomSort([](TStringList* l, Integer i, Integer j) -> Integer {
    return static_cast<Integer>(l->Get(j).size()) - static_cast<Integer>(l->Get(i).size());
  });
  EXPECT_EQ(Items(list), (Strings{"dddd", "ccc", "bb", "a"}));
  EXPECT_EQ(list.IndexOf("BB"), 2);  // case-insensitive scan
  // "b" is merely the start of "bb", and the search compares whole strings.
  EXPECT_EQ(list.IndexOf("b"), -1);
}

TEST(StringList, SortedListRefusesPositionalChanges) {
  TStringList list;
  list.SetSorted(true);
  // Add stays allowed on a sorted list because the list picks the place itself. Insert, Put and
  // Move name a position and could break the order, so they are refused.
  Fill(list, {"b", "a", "c"});
  // The unary plus turns each lambda into a plain function pointer, which gives the braced list
  // one common element type.
  for (auto call : {+[](TStringList& l) { l.Insert(0, "x"); }, +[](TStringList& l) { l.Put(0, "x"); },
                    +[](TStringList& l) { l.Move(0, 2); }}) {
    try {
      call(list);
      ADD_FAILURE() << "allowed on a sorted list";
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), "Operation not allowed on sorted string list");
    }
  }
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList list;
  Fill(list, {"a", "b"});
  // With two strings stored, 2 is already out of range for Get, while Insert would still accept 2
  // as an append and fails at 3. Exchange and Move have to report the index that is wrong, not the
  // valid 0 beside it. A capacity below the count is refused, as it would cut off strings.
  struct Case {
    void (*call)(TStringList&);
    const char* message;
  } cases[] = {
      {[](TStringList& l) { l.Get(2); }, "List index out of bounds (2)"},
      {[](TStringList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
      {[](TStringList& l) { l.Insert(3, "x"); }, "List index out of bounds (3)"},
      {[](TStringList& l) { l.Exchange(0, 5); }, "List index out of bounds (5)"},
      {[](TStringList& l) { l.PutObject(9, nullptr); }, "List index out of bounds (9)"},
      {[](TStringList& l) { l.Move(0, 4); }, "List index out of bounds (4)"},
      {[](TStringList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
  };
  for (const Case& c : cases) {
    try {
      c.call(list);
      ADD_FAILURE() << c.message << " not raised";
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // None of the refused calls may have changed the list.
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
}

TEST(StringList, EditingKeepsObjectsWithTheirStrings) {
  // The list holds the addresses of these objects, so the checks compare pointers to see whether
  // each object moved along with its string.
  TObject one, two, three;
  TStringList list;
  list.AddObject("one", &one);
  list.AddObject("two", &two);
  list.InsertObject(0, "three", &three);
  list.Move(0, 2);      // one two three
  list.Exchange(0, 1);  // two one three
  EXPECT_EQ(Items(list), (Strings{"two", "one", "three"}));
  EXPECT_EQ(list.GetObject(0), &two);
  EXPECT_EQ(list.GetObject(2), &three);
  EXPECT_EQ(list.IndexOfObject(&one), 1);

  TStringList copy;
  copy.Add("old");
  // Assign replaces the old content and takes over the object pointers with the strings.
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(&list));
  EXPECT_EQ(copy.GetObject(1), &one);
  // The count must be fixed before the loop starts: 3 strings become 6, whereas a loop that
  // followed the growing count would not end.
  copy.AddStrings(&copy);  // adding a list to itself doubles it once
  EXPECT_EQ(copy.GetCount(), 6);
  copy.Put(0, "TWO");
  EXPECT_FALSE(copy.Equals(&list));
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  Fill(list, {"Path=C:\\X", "empty=", "novalue", "a=b=c"});
  EXPECT_EQ(list.GetName(0), "Path");
  // A string without "=" has no name, and looking it up as a name gives an empty value as well.
  EXPECT_EQ(list.GetName(2), "");
  EXPECT_EQ(list.GetValue("PATH"), "C:\\X");
  // The first "=" ends the name, so later ones belong to the value.
  EXPECT_EQ(list.GetValue("a"), "b=c");
  EXPECT_EQ(list.GetValue("novalue"), "");
  EXPECT_EQ(list.IndexOfName("EMPTY"), 1);
  list.SetValue("path", "D:\\Y");  // replaces, with the name as given
  EXPECT_EQ(list.Get(0), "path=D:\\Y");
  list.SetValue("new", "1");
  EXPECT_EQ(list.Get(4), "new=1");
  // Names are matched without regard to case, so "A" removes "a=b=c" and the count falls from 5 to
  // 4. Clearing a name that is not there must not add an entry, so it stays at 4.
  list.SetValue("A", "");  // an empty value deletes
  EXPECT_EQ(list.IndexOfName("a"), -1);
  list.SetValue("missing", "");
  EXPECT_EQ(list.GetCount(), 4);
}

// Strings with blanks, control characters, commas or quotes are written in quotes, with inner
// quotes doubled. An empty string becomes a pair of quotes, which keeps a list with one empty
// string apart from an empty list. A semicolon or a byte above 127 needs no quotes.
TEST(StringList, CommaTextWritesQuotesWhereNeeded) {
  struct Case {
    Strings items;
    const char* text;
  } cases[] = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"two words", "x"}, "\"two words\",x"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a,b"}, "\"a,b\""},
      {{"tab\there"}, "\"tab\there\""},
      {{""}, "\"\""},
      {{"a", ""}, "a,\"\""},
      {{"", "b"}, "\"\",b"},
      {{}, ""},
      {{"M\xE4rz;1"}, "M\xE4rz;1"},
  };
  for (const Case& c : cases) {
    TStringList list;
    Fill(list, c.items);
    EXPECT_EQ(list.GetCommaText(), c.text);
    // Reading the text back has to give the same strings, whatever quoting was used.
    TStringList back;
    back.SetCommaText(list.GetCommaText());
    EXPECT_EQ(Items(back), c.items) << c.text;
  }
}

// Outside quotes, blanks and line ends separate entries just as commas do, and blanks beside a
// comma add nothing. Two commas in a row enclose an empty entry, but a trailing comma adds none.
// Text directly after a closing quote starts a new entry, and a quote that is never closed runs to
// the end.
TEST(StringList, CommaTextReadsBlanksQuotesAndEmptyEntries) {
  struct Case {
    const char* text;
    Strings items;
  } cases[] = {
      {"a, b ,c", {"a", "b", "c"}},
      {"  one two  ", {"one", "two"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"\"q\"\"q\"", {"q\"q"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"open", {"open"}},
      {"", {}},
      {"\r\n a\r\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.Add("left over");
    list.SetCommaText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

// A line end closes a line and does not open another, so "a\r\n" is one line. "\r\n" counts once,
// but "\n\r" counts as two line ends with an empty line between them.
TEST(StringList, TextSplitsOnEveryLineEnd) {
  struct Case {
    const char* text;
    Strings items;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n", {""}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"last", {"last"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
  TStringList list;
  Fill(list, {"x", "", "y"});
  // GetText writes "\r\n" after every string including the last, so an empty string at the end
  // would not be lost on reading.
  EXPECT_EQ(list.GetText(), "x\r\n\r\ny\r\n");
}

TEST(StringList, ChangeCallbacksAreHeldDuringUpdates) {
  TStringList list;
  int changing = 0, changed = 0;
  TObject* sender = nullptr;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject* s) {
    ++changed;
    sender = s;
  };
  list.Add("a");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sender, &list);
  // The two edits in the nested blocks raise each counter by one in total. The inner EndUpdate
  // must stay silent, and OnChange follows when the outer block ends.
  list.BeginUpdate();
  list.Add("b");
  list.BeginUpdate();
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  list.SetText("x\ny\nz");  // one change for the whole text
  EXPECT_EQ(changed, 3);
  list.Clear();
  list.Clear();  // nothing to clear: no change
  EXPECT_EQ(changed, 4);
}

TEST_F(TempFolderTest, StringListLoadsAndSavesFiles) {
  std::string path = Path("lines.txt");
  // The length 26 covers the whole literal: 7 + 7 + 6 + 6 bytes with three kinds of line end.
  // Saving turns them all into "\r\n".
  WriteFile(path, std::string("first\r\nsecond\nthird\rM\xE4rz\r\n", 26));
  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(Items(list), (Strings{"first", "second", "third", "M\xE4rz"}));
  list.Add("fifth");
  std::string out = Path("out.txt");
  list.SaveToFile(out);
  EXPECT_EQ(ReadFile(out), "first\r\nsecond\r\nthird\r\nM\xE4rz\r\nfifth\r\n");
  // The file is counted in binary mode, outside the library. Equal numbers mean that no "\n"
  // stands without its "\r", and 5 is the number of lines.
  EXPECT_EQ(RunCommand("python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); print(d.count(b'\\r\\n'), d.count(b'\\n'))\" " + out), "5 5");

  // Loading from a stream starts at its position.
  TStringStream stream("skip|a\nb");
  // Position 5 is just after "skip|", so that part must not appear in the list.
  stream.SetPosition(5);
  list.LoadFromStream(&stream);
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
  EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EFOpenError);
}

// A descendant that stores strings only, as list-box items do: everything else must come
// from TStrings' own implementations on the storage methods.
namespace {
// It overrides Get, GetCount, Insert, Delete and Clear on a plain vector and has no place for
// objects. SetUpdateState records its calls so that a test can see when updates begin and end.
class VectorStrings : public TStrings {
public:
  std::string Get(Integer index) override { return items.at(static_cast<size_t>(index)); }
  Integer GetCount() override { return static_cast<Integer>(items.size()); }
  void Insert(Integer index, const std::string& s) override {
    // The index may equal the count here, which means appending, while Delete needs an existing
    // string.
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    items.insert(items.begin() + index, s);
  }
  void Delete(Integer index) override {
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
    items.erase(items.begin() + index);
  }
  void Clear() override { items.clear(); }
  void SetUpdateState(bool updating) override { updates.push_back(updating); }
  std::vector<std::string> items;
  std::vector<bool> updates;
};
}  // namespace

TEST(Strings, BaseOperationsWorkOnTheStorageMethods) {
  VectorStrings list;
  list.SetCommaText("b,\"a c\",d");
  EXPECT_EQ(list.items, (Strings{"b", "a c", "d"}));
  // Setting the whole text has to be wrapped in a single update, whatever number of strings it
  // inserts.
  EXPECT_EQ(list.updates, (std::vector<bool>{true, false}));
  // Put gives "x=1", "a c", "d"; Exchange turns that into "d", "a c", "x=1"; Move then takes "d"
  // to index 1.
  list.Put(0, "x=1");
  list.Exchange(0, 2);
  list.Move(0, 1);
  EXPECT_EQ(list.items, (Strings{"a c", "d", "x=1"}));
  EXPECT_EQ(list.IndexOf("A C"), 0);
  EXPECT_EQ(list.GetValue("X"), "1");
  list.SetValue("x", "");
  EXPECT_EQ(list.GetCount(), 2);
  // The descendant stores no objects, so the base answers with a null pointer.
  EXPECT_EQ(list.GetObject(0), nullptr);
  // The target index has to be checked before the string is taken out; a move that deleted first
  // and failed on the insert would lose it.
  EXPECT_THROW(list.Move(0, 5), EStringListError);
  EXPECT_EQ(list.items, (Strings{"a c", "d"}));  // a refused move loses nothing

  TStringList source;
  Fill(source, {"1", "2"});
  // The source is a different class, so the copy has to go through the methods common to both
  // lists.
  list.Assign(&source);
  EXPECT_EQ(list.items, (Strings{"1", "2"}));
  EXPECT_TRUE(list.Equals(&source));
  EXPECT_EQ(list.GetText(), "1\r\n2\r\n");
}
