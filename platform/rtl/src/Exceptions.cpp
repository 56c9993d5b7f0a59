// Out-of-line destructors anchor each exception class's type information in this library, so
// a class thrown in one shared library is caught by its type in another.
#include <rtl/Exceptions.h>

Exception::~Exception() = default;
EInOutError::~EInOutError() = default;
EOleSysError::~EOleSysError() = default;

#define RTL_DEFINE_EXCEPTION(Name) Name::~Name() = default;
RTL_DEFINE_EXCEPTION(EAbort)
RTL_DEFINE_EXCEPTION(EConvertError)
RTL_DEFINE_EXCEPTION(EInvalidOperation)
RTL_DEFINE_EXCEPTION(EInvalidCast)
RTL_DEFINE_EXCEPTION(EInvalidPointer)
RTL_DEFINE_EXCEPTION(EListError)
RTL_DEFINE_EXCEPTION(EStringListError)
RTL_DEFINE_EXCEPTION(EOutOfMemory)
RTL_DEFINE_EXCEPTION(EExternal)
RTL_DEFINE_EXCEPTION(EIntError)
RTL_DEFINE_EXCEPTION(EDivByZero)
RTL_DEFINE_EXCEPTION(ERangeError)
RTL_DEFINE_EXCEPTION(EIntOverflow)
RTL_DEFINE_EXCEPTION(EMathError)
RTL_DEFINE_EXCEPTION(EZeroDivide)
RTL_DEFINE_EXCEPTION(EOverflow)
RTL_DEFINE_EXCEPTION(EUnderflow)
RTL_DEFINE_EXCEPTION(EInvalidOp)
RTL_DEFINE_EXCEPTION(EFilerError)
RTL_DEFINE_EXCEPTION(EReadError)
RTL_DEFINE_EXCEPTION(EWriteError)
RTL_DEFINE_EXCEPTION(EClassNotFound)
RTL_DEFINE_EXCEPTION(EStreamError)
RTL_DEFINE_EXCEPTION(EFCreateError)
RTL_DEFINE_EXCEPTION(EFOpenError)
RTL_DEFINE_EXCEPTION(EThread)
RTL_DEFINE_EXCEPTION(EResNotFound)
RTL_DEFINE_EXCEPTION(ERegistryException)
RTL_DEFINE_EXCEPTION(EIniFileException)
RTL_DEFINE_EXCEPTION(EOleError)

void Abort() { throw EAbort("Operation aborted"); }
