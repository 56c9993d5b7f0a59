// The end of a program by an exception nothing caught (one escaping main, a form's creation,
// a thread's body): instead of the abort the language gives (status 134), the run-time
// library writes one line "<program>: <message>" on standard error, lets the program's
// presenter show the exception (the control library shows it as the application shows any
// exception: a message box, logged on the headless desktop) and ends the process with
// status 1. EAbort ends it with status 1 and no message.
//
// The handler is installed when the run-time library loads; every program that links it has
// it. std::terminate without an exception (a joinable thread destroyed, say) still aborts.
#pragma once
#include <exception>
#include <string>

namespace rtl {

// Shows an exception that ends the program; called once before the process ends, only when
// the exception ends the main thread (another thread's is told on standard error alone).
using TUncaughtExceptionPresenter = void (*)(std::exception_ptr error);
// Installs the presenter; returns the previous one (null: only the line on standard error).
TUncaughtExceptionPresenter SetUncaughtExceptionPresenter(TUncaughtExceptionPresenter presenter);

// The one line written for an exception: "<program>: <message>" (the message of an
// std::exception, "Unknown exception" for anything else).
std::string UncaughtExceptionLine(std::exception_ptr error);

}  // namespace rtl
