// DECLARE_CLASS: gives a class its own class metadata (name, parent, virtual constructor,
// published members). Put it first in the class body; it leaves the access public.
//
//   class TDatabaseLink : public TComponent {
//     DECLARE_CLASS(TDatabaseLink, TComponent)
//   public:
//     ...
//   };
//
// and in the class's source file IMPLEMENT_CLASS (classes/Published.h) with the published
// properties and methods. The macro also defines `inherited` as the parent class.
#pragma once
#include <rtl/Object.h>

#define DECLARE_CLASS(Name, Parent)          \
 public:                                     \
  using inherited = Parent;                  \
  using ClassesSelf = Name;                  \
  static TClass StaticClass() noexcept;      \
  TClass ClassType() const noexcept override;
