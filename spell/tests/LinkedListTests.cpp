/*
 * Takes an owning linked list through insertion, lookup, unlinking and removal, reading its order
 * back as a string of one-letter names, while a global count of live nodes shows which calls
 * delete a node and which only detach it.
 */
#include <gtest/gtest.h>

#include <spell/LinkedList.h>

#include <string>

namespace {

int g_alive = 0;
struct Node : TLinkedListNode {
  explicit Node(char n) : name(n) { ++g_alive; }
  ~Node() override { --g_alive; }
  char name;
};

std::string Names(const TLinkedList& list) {
  std::string s;
  for (auto* n = list.GetHead(); n != nullptr; n = n->GetNext()) s += static_cast<Node*>(n)->name;
  return s;
}

TEST(LinkedList, InsertsUnlinksFreesAndIndexes) {
  {
    TLinkedList list;
    auto* b = new Node('b');
    list.Append(b);
    list.Append(new Node('d'));
    list.InsertHead(new Node('a'));
    // Item counts from 0: the list holds a, b, d here, so c goes in front of d.
    list.InsertBefore(new Node('c'), list.Item(2));
    list.InsertBefore(new Node('0'), nullptr);  // no node: at the head
    list.InsertBefore(new Node('1'), list.GetHead());
    EXPECT_EQ(Names(list), "10abcd");
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(static_cast<Node*>(list.Item(5))->name, 'd');
    EXPECT_EQ(list.Item(6), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);

    ASSERT_TRUE(list.Unlink(b));
    EXPECT_FALSE(list.Unlink(b));  // already out
    EXPECT_EQ(Names(list), "10acd");
    delete b;
    list.Remove(list.GetTail());
    EXPECT_EQ(Names(list), "10ac");
    EXPECT_EQ(static_cast<Node*>(list.GetTail())->name, 'c');
    list.Append(new Node('e'));  // the tail moved back correctly
    EXPECT_EQ(Names(list), "10ace");
    // Seven nodes were made; b was deleted by hand and d by Remove, which leaves five.
    EXPECT_EQ(g_alive, 5);
  }
  EXPECT_EQ(g_alive, 0);  // the list freed what it owned
}

}  // namespace
