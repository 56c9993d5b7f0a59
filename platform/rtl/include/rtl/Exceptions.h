// The exception classes of the run-time library. Every error the components raise derives
// from Exception; EAbort is the silent one that handlers swallow without a message.
#pragma once
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}
  ~Exception() override;

  const std::string& GetMessage() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  int GetHelpContext() const noexcept { return helpContext_; }
  void SetHelpContext(int context) noexcept { helpContext_ = context; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
  int helpContext_;
};

#define RTL_DECLARE_EXCEPTION(Name, Base)                     \
  class Name : public Base {                                  \
  public:                                                     \
    using Base::Base;                                         \
    ~Name() override;                                         \
  };

RTL_DECLARE_EXCEPTION(EAbort, Exception)
RTL_DECLARE_EXCEPTION(EConvertError, Exception)
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception)
RTL_DECLARE_EXCEPTION(EInvalidPointer, Exception)
RTL_DECLARE_EXCEPTION(EListError, Exception)
RTL_DECLARE_EXCEPTION(EStringListError, Exception)
RTL_DECLARE_EXCEPTION(EOutOfMemory, Exception)
RTL_DECLARE_EXCEPTION(EExternal, Exception)
RTL_DECLARE_EXCEPTION(EIntError, EExternal)
RTL_DECLARE_EXCEPTION(EDivByZero, EIntError)
RTL_DECLARE_EXCEPTION(ERangeError, EIntError)
RTL_DECLARE_EXCEPTION(EIntOverflow, EIntError)
RTL_DECLARE_EXCEPTION(EMathError, EExternal)
RTL_DECLARE_EXCEPTION(EZeroDivide, EMathError)
RTL_DECLARE_EXCEPTION(EOverflow, EMathError)
RTL_DECLARE_EXCEPTION(EUnderflow, EMathError)
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError)
RTL_DECLARE_EXCEPTION(EFilerError, Exception)
RTL_DECLARE_EXCEPTION(EReadError, EFilerError)
RTL_DECLARE_EXCEPTION(EWriteError, EFilerError)
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError)
RTL_DECLARE_EXCEPTION(EStreamError, Exception)
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError)
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
RTL_DECLARE_EXCEPTION(EThread, Exception)
RTL_DECLARE_EXCEPTION(EResNotFound, Exception)
RTL_DECLARE_EXCEPTION(ERegistryException, Exception)
RTL_DECLARE_EXCEPTION(EIniFileException, Exception)

// An I/O failure with the platform's error code (2 file not found, 3 path not found,
// 5 access denied, 100 read past end, 101 disk full, ...).
class EInOutError : public Exception {
public:
  EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  ~EInOutError() override;
  int ErrorCode;
};

// A failure of an OLE or COM call; EOleSysError carries the HRESULT.
RTL_DECLARE_EXCEPTION(EOleError, Exception)
class EOleSysError : public EOleError {
public:
  EOleSysError(std::string message, long errorCode, int helpContext = 0)
      : EOleError(std::move(message), helpContext), ErrorCode(errorCode) {}
  ~EOleSysError() override;
  long ErrorCode;
};

// Raises EAbort: the silent exception that ends an operation without a message.
[[noreturn]] void Abort();
