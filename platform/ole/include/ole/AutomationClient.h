// The calling side of automation: the running-object table (servers announce their running
// objects by class, clients look them up), late-bound calls by name through IDispatch
// (`OleVariant`: property get and put, methods with positional and named arguments), servers
// created or found by ProgID (`CreateOleObject`, `GetActiveOleObject`), and failures raised as
// `EOleSysError`, or `EOleException` carrying the server's EXCEPINFO text.
#pragma once
#include <ole/Automation.h>
#include <rtl/Exceptions.h>

#include <string>
#include <vector>

constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3);
constexpr DWORD ACTIVEOBJECT_STRONG = 0;  // the table holds a reference until revoked
constexpr DWORD ACTIVEOBJECT_WEAK = 1;    // the object revokes itself before it goes away

// The running-object table of the process. Registrations are numbered from 1; the latest
// registration of a class answers GetActiveObject.
HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags, DWORD* registration);
// E_INVALIDARG for a number that is not registered.
HRESULT RevokeActiveObject(DWORD registration, void* reserved);
// MK_E_UNAVAILABLE when no object of the class is running.
HRESULT GetActiveObject(const CLSID& clsid, void* reserved, IUnknown** object);

// The platform's text for a result code ("Class not registered", "Invalid class string", ...);
// "OLE error XXXXXXXX" for codes without one.
std::string OleErrorText(HRESULT hr);

// A failure the server described in EXCEPINFO: its description is the message.
class EOleException : public EOleSysError {
public:
  EOleException(std::string message, long errorCode, std::string source, std::string helpFile, int helpContext)
      : EOleSysError(std::move(message), errorCode, helpContext), Source(std::move(source)),
        HelpFile(std::move(helpFile)) {}
  ~EOleException() override;
  std::string Source;
  std::string HelpFile;
};

struct TOleNamedArg;

// A variant that owns its value (strings freed, references released) and calls members of the
// automation object it holds by name. Copies copy the value (strings duplicated, one more
// reference).
class OleVariant {
public:
  OleVariant();
  OleVariant(int value);
  OleVariant(bool value);
  OleVariant(const char* value);
  OleVariant(const std::string& value);
  // Holds one more reference of the object.
  explicit OleVariant(IDispatch* object);
  // Takes over what `value` owns and leaves it empty.
  static OleVariant Attach(VARIANT& value);
  OleVariant(const OleVariant& other);
  OleVariant(OleVariant&& other) noexcept;
  OleVariant& operator=(const OleVariant& other);
  OleVariant& operator=(OleVariant&& other) noexcept;
  ~OleVariant();

  VARTYPE Type() const { return v_.vt; }
  bool IsEmpty() const { return v_.vt == VT_EMPTY; }
  // Empties the variant (the unit finalisation of a program holding a server).
  void Clear();
  const VARIANT& Raw() const { return v_; }
  // The object held (VT_DISPATCH), or nullptr.
  IDispatch* Dispatch() const;
  // Conversions; EOleSysError (type mismatch) when the value does not convert.
  std::int32_t AsInteger() const;
  bool AsBoolean() const;
  std::string AsString() const;

  // Late-bound calls on the object held; EOleSysError when the variant holds no object or the
  // member is unknown, EOleException when the server fails with a description.
  OleVariant Get(const std::string& member, const std::vector<OleVariant>& args = {}) const;
  void Set(const std::string& member, const OleVariant& value) const;
  OleVariant Call(const std::string& member, const std::vector<OleVariant>& args = {}) const;
  // With named arguments (an overload, not a default: TOleNamedArg is not complete here).
  OleVariant Call(const std::string& member, const std::vector<OleVariant>& args,
                  const std::vector<TOleNamedArg>& named) const;

private:
  OleVariant Invoke(const std::string& member, Word flags, const std::vector<OleVariant>& args,
                    const std::vector<TOleNamedArg>& named) const;
  VARIANT v_;
};

struct TOleNamedArg {
  std::string Name;
  OleVariant Value;
};

// A new object of the class (a ProgID or "{CLSID}"), asked for IDispatch.
OleVariant CreateOleObject(const std::string& className);
// The running object of the class from the running-object table; EOleSysError
// ("Operation unavailable") when none runs.
OleVariant GetActiveOleObject(const std::string& className);

// Raises the failure of an Invoke: EOleException with the server's text for DISP_E_EXCEPTION
// with a description, EOleSysError otherwise. Clears `excepInfo`.
[[noreturn]] void OleRaiseDispatchError(HRESULT hr, EXCEPINFO* excepInfo);
