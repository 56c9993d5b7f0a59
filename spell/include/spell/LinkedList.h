// TLinkedList, the spell engine's singly linked list of owned nodes, and TLinkedListNode, the
// base of what it holds (the open dictionary files, the ranked suggestions).
//
// The list owns its nodes: freeing a node through the list, clearing the list or destroying
// it deletes them. Unlinking hands a node back to the caller without deleting it.
#pragma once
#include <rtl/Object.h>

class TLinkedListNode : public TObject {
public:
  TLinkedListNode() = default;
  TLinkedListNode(const TLinkedListNode&) = delete;
  TLinkedListNode& operator=(const TLinkedListNode&) = delete;
  ~TLinkedListNode() override;

  TLinkedListNode* GetNext() const { return next_; }

private:
  friend class TLinkedList;
  TLinkedListNode* next_ = nullptr;
};

class TLinkedList : public TObject {
public:
  TLinkedList() = default;
  TLinkedList(const TLinkedList&) = delete;
  TLinkedList& operator=(const TLinkedList&) = delete;
  ~TLinkedList() override;  // frees every node

  TLinkedListNode* GetHead() const { return head_; }
  TLinkedListNode* GetTail() const { return tail_; }
  int GetCount() const { return count_; }

  void Append(TLinkedListNode* node);
  void InsertHead(TLinkedListNode* node);
  // Inserts node before `before`; at the head when `before` is the head or null.
  void InsertBefore(TLinkedListNode* node, TLinkedListNode* before);
  // Takes node out of the list without freeing it; false when it is not in the list.
  bool Unlink(TLinkedListNode* node);
  // Takes node out of the list and frees it.
  void Remove(TLinkedListNode* node);
  // The node at a 0-based index (0 the head, count - 1 the tail); null beyond that.
  TLinkedListNode* Item(int index) const;
  // Unlinks and frees every node.
  void Clear();

private:
  TLinkedListNode* head_ = nullptr;
  TLinkedListNode* tail_ = nullptr;
  int count_ = 0;
};
