// The whole window layer.
#pragma once
#include <win/Bitmaps.h>
#include <win/Desktop.h>
#include <win/Input.h>
#include <win/Menus.h>
#include <win/Messages.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Types.h>
#include <win/Window.h>
#include <win/CtlMessageBox.h>
#include <win/CtlMessages.h>
