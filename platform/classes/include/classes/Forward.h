// Forward declarations of the class layer.
#pragma once

// Lets headers use these types in pointers, references and signatures without including their
// definitions; TClass points to const class metadata.
class TObject;
class TClassInfo;
using TClass = const TClassInfo*;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TOwnedCollection;
class TFiler;
class TReader;
class TWriter;
struct TTypeInfo;
struct TPropInfo;
struct TMethod;
template <class Sig>
class TEvent;
template <class E>
class SetOf;
