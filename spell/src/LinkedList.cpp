// The owned singly linked list of the spell engine.
#include <spell/LinkedList.h>

// Keeps nodes in a chain with head, tail and count, and owns them: Remove, Clear and the list's
// destructor delete what they take out, while Unlink hands the node back to the caller. The link
// lives inside the node, so a node can be in one list at a time. With no backward links,
// InsertBefore and Unlink walk from the head.
TLinkedListNode::~TLinkedListNode() = default;

TLinkedList::~TLinkedList() { Clear(); }

void TLinkedList::Append(TLinkedListNode* node) {
  node->next_ = nullptr;
  if (tail_ != nullptr) tail_->next_ = node;
  else head_ = node;
  tail_ = node;
  ++count_;
}

void TLinkedList::InsertHead(TLinkedListNode* node) {
  node->next_ = head_;
  head_ = node;
  // The first node of an empty list is also its tail; otherwise the next Append would overwrite
  // head_.
  if (tail_ == nullptr) tail_ = node;
  ++count_;
}

void TLinkedList::InsertBefore(TLinkedListNode* node, TLinkedListNode* before) {
  if (before == nullptr || before == head_) {
    InsertHead(node);
    return;
  }
  TLinkedListNode* prev = head_;
  while (prev != nullptr && prev->next_ != before) prev = prev->next_;
  if (prev == nullptr) {  // `before` is not ours: keep the node at the head as for an absent one
    InsertHead(node);
    return;
  }
  node->next_ = before;
  prev->next_ = node;
  ++count_;
}

bool TLinkedList::Unlink(TLinkedListNode* node) {
  TLinkedListNode* prev = nullptr;
  TLinkedListNode* cur = head_;
  while (cur != nullptr && cur != node) {
    prev = cur;
    cur = cur->next_;
  }
  if (cur == nullptr) return false;
  if (prev != nullptr) prev->next_ = cur->next_;
  else head_ = cur->next_;
  // When the only node goes, prev is null and so is the tail.
  if (tail_ == cur) tail_ = prev;
  cur->next_ = nullptr;
  --count_;
  return true;
}

void TLinkedList::Remove(TLinkedListNode* node) {
  if (Unlink(node)) delete node;
}

TLinkedListNode* TLinkedList::Item(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  TLinkedListNode* cur = head_;
  while (index-- > 0) cur = cur->next_;
  return cur;
}

void TLinkedList::Clear() {
  TLinkedListNode* cur = head_;
  while (cur != nullptr) {
    // The link must be read before its node is deleted.
    TLinkedListNode* next = cur->next_;
    delete cur;
    cur = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
}
