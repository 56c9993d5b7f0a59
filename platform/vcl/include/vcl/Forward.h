// Forward declarations of the control layer, for headers that only pass controls around.
#pragma once

class TControl;
class TWinControl;
class TGraphicControl;
class TCustomControl;
class TControlCanvas;
class TDragObject;
class TScrollingWinControl;
class TCustomForm;
class TForm;
class TDataModule;
class TApplication;
class TScreen;
class TMouse;
class THintWindow;
class TTimer;
class TPopupMenu;
class TMainMenu;
struct TMessage;
