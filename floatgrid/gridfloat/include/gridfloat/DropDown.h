// Drop-down types shared by the controls that float over a grid and open a list or calendar
// under themselves (the incremental-search combos and the date edit): when the drop-down opens
// by itself, why it is being opened, on which side of the control it stands, and the event
// fired before it opens.
#pragma once
#include <classes/Events.h>
#include <classes/TypInfo.h>

class TObject;

// When the drop-down opens by itself: never, on entering the control, after each accepted
// keystroke.
enum TAutoDropDown { adNever, adFocused, adChanged };
ENUM_TYPE_INFO(TAutoDropDown, adNever, adFocused, adChanged)
// Why the drop-down is being opened: a keystroke, the focus, the button or a navigation key.
enum TDropDownState { dsChanged, dsFocused, dsUserAction };
ENUM_TYPE_INFO(TDropDownState, dsChanged, dsFocused, dsUserAction)
enum TDropDownAlignHorizontally { daLeft, daRight };
ENUM_TYPE_INFO(TDropDownAlignHorizontally, daLeft, daRight)
enum TDropDownAlignVertically { daTop, daBottom };
ENUM_TYPE_INFO(TDropDownAlignVertically, daTop, daBottom)

// Fired before the drop-down opens.
using TDropDownEvent = TEvent<void(TObject* Sender, TDropDownState State)>;
