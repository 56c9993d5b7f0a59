// The published properties and events both date edits share, in published order, for the
// IMPLEMENT_CLASS blocks of TQuennet and TDBQuennet (which place DisplayFormat, EditFormat and
// the data properties between them). C names the class of the block.
#pragma once

// Three macros expand to runs of Published<...>("Name", ...) statements, each pairing a getter
// with a setter or naming one event member. HEAD has to be expanded first, because it declares the
// alias C that MID and TAIL use, and all three must stand in the same scope. Nothing is looked up
// until expansion, so the expanding file must already have declared TCustomQuennet, TControl and
// the TypeInfo_ functions. Every line but a macro's last ends in a backslash; a // comment put
// inside would swallow the statements after it.
#define QUENNET_PUBLISHED_HEAD \
  using C = TCustomQuennet; \
  Published<&C::GetAutoSize, &C::SetAutoSize>("AutoSize", true); \
  Published<&C::GetAutoDropDown, &C::SetAutoDropDown>("AutoDropDown", adNever); \
  Published<&C::GetBorderStyle, &C::SetBorderStyle>("BorderStyle", bsSingle); \
  Published<&C::GetButtonBitmap, &C::SetButtonBitmap>("ButtonBitmap"); \
  Published<&C::GetButtonCursor, &C::SetButtonCursor>("ButtonCursor", crDefault).Type(TypeInfo_TCursor()); \
  Published<&C::GetButtonDisplay, &C::SetButtonDisplay>("ButtonDisplay", bdAlways); \
  Published<&C::GetButtonStyle, &C::SetButtonStyle>("ButtonStyle", bsCalendar); \
  Published<&C::GetCanBeBlank, &C::SetCanBeBlank>("CanBeBlank", false); \
  Published<&C::GetColor, &C::SetColor>("Color", clWindow).Type(TypeInfo_TColor()); \
  Published<&C::GetCtl3D, &C::SetCtl3D>("Ctl3D"); \
  Published<&C::GetCustomDisplayFormatString, &C::SetCustomDisplayFormat>("CustomDisplayFormat"); \
  Published<&C::GetCustomEditFormatString, &C::SetCustomEditFormat>("CustomEditFormat");

// The cast picks the const, argument-free GetDragCursor by its exact signature, so the template
// argument stays unambiguous if the name is overloaded. CalendarOptions comes after DragMode, out
// of alphabetical order, so sorting these lines would change the published order.
#define QUENNET_PUBLISHED_MID \
  Published<static_cast<TCursor (TControl::*)() const>(&TControl::GetDragCursor), &TControl::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor()); \
  Published<&C::GetDragMode, &C::SetDragMode>("DragMode", dmManual); \
  Published<&C::GetCalendarOptions, &C::SetCalendarOptions>("CalendarOptions"); \
  Published<&C::GetEnabled, &C::SetEnabled>("Enabled", true);

// Font and ShowHint, like Ctl3D in the head, pass no value after the name, and their Parent...
// flags pass true; Color passes clWindow and ParentColor false. Events take a single member
// pointer, with no getter and setter.
#define QUENNET_PUBLISHED_TAIL \
  Published<&C::GetFont, &C::SetFont>("Font"); \
  Published<&C::GetGridParent, &C::SetGridParent>("GridParent"); \
  Published<&C::GetMaxLength, &C::SetMaxLength>("MaxLength", 0); \
  Published<&C::GetParentColor, &C::SetParentColor>("ParentColor", false); \
  Published<&C::GetParentCtl3D, &C::SetParentCtl3D>("ParentCtl3D", true); \
  Published<&C::GetParentFont, &C::SetParentFont>("ParentFont", true); \
  Published<&C::GetParentShowHint, &C::SetParentShowHint>("ParentShowHint", true); \
  Published<&C::GetPopupMenu, &C::SetPopupMenu>("PopupMenu"); \
  Published<&C::GetReadOnly, &C::SetReadOnly>("ReadOnly", false); \
  Published<&C::GetShowHint, &C::SetShowHint>("ShowHint"); \
  Published<&C::GetTabOrder, &C::SetTabOrder>("TabOrder", -1); \
  Published<&C::GetTabStop, &C::SetTabStop>("TabStop", true); \
  Published<&C::GetVisible, &C::SetVisible>("Visible", true); \
  Published<&C::OnBadDate>("OnBadDate"); \
  Published<&C::OnChange>("OnChange"); \
  Published<&C::OnClick>("OnClick"); \
  Published<&C::OnCloseUp>("OnCloseUp"); \
  Published<&C::OnDblClick>("OnDblClick"); \
  Published<&C::OnDragDrop>("OnDragDrop"); \
  Published<&C::OnDragOver>("OnDragOver"); \
  Published<&C::OnDropDown>("OnDropDown"); \
  Published<&C::OnEndDrag>("OnEndDrag"); \
  Published<&C::OnEnter>("OnEnter"); \
  Published<&C::OnExit>("OnExit"); \
  Published<&C::OnKeyDown>("OnKeyDown"); \
  Published<&C::OnKeyPress>("OnKeyPress"); \
  Published<&C::OnKeyUp>("OnKeyUp"); \
  Published<&C::OnMouseDown>("OnMouseDown"); \
  Published<&C::OnMouseMove>("OnMouseMove"); \
  Published<&C::OnMouseUp>("OnMouseUp");
