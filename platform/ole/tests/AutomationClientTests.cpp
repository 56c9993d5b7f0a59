// The calling side of automation against a small server class of the process registered under
// a ProgID in a temporary registry store: the running-object table, late-bound property and
// method calls with named arguments, and the failures a caller meets.
#include <ole/AutomationClient.h>

#include <rtl/Registry.h>

#include <gtest/gtest.h>
#include <strings.h>
#include <testing/TempRoot.h>

namespace {

// {0B5C1E2A-7D34-4F60-8A11-3C9E2D7F5B10}
const CLSID CLSID_Greeter = {0x0B5C1E2A, 0x7D34, 0x4F60, {0x8A, 0x11, 0x3C, 0x9E, 0x2D, 0x7F, 0x5B, 0x10}};
// Live TGreeter objects; TearDown expects 0, which turns a missed Release into a failure.
int greeters = 0;

// Handed out as pfnDeferredFillIn, so the description exists only if the caller invokes it before
// reading the text.
HRESULT FillLater(EXCEPINFO* e) {
  e->bstrDescription = BstrFromAnsi("Filled in later");
  return S_OK;
}

// Caption (string property), Count (integer property), Greet(Name, Greeting) returning
// "<Greeting>, <Name>" with the greeting optional, Fail(deferred) raising through EXCEPINFO,
// Spawn returning another greeter.
class TGreeter : public ole::TRefCounted, public IDispatch {
public:
  TGreeter() { ++greeters; }
  ~TGreeter() override { --greeters; }
  OLE_IUNKNOWN_IMPL
  HRESULT GetTypeInfoCount(unsigned* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // The first name is a member and gets 1 to 5 by its place in the list; later names are its
  // parameters and get 100 or 101. So "Greet" with "Greeting" gives 3 and 101. strcasecmp ignores
  // case, which the test that sets "caption" relies on.
  HRESULT GetIDsOfNames(const IID&, const std::string* names, unsigned count, LCID, DISPID* ids) override {
    static const char* members[] = {"Caption", "Count", "Greet", "Fail", "Spawn"};
    static const char* params[] = {"Name", "Greeting"};
    HRESULT hr = S_OK;
    for (unsigned n = 0; n < count; ++n) {
      ids[n] = DISPID_UNKNOWN;
      if (n == 0) {
        for (int i = 0; i < 5; ++i)
          if (strcasecmp(names[0].c_str(), members[i]) == 0) ids[0] = i + 1;
      } else {
        for (int i = 0; i < 2; ++i)
          if (strcasecmp(names[n].c_str(), params[i]) == 0) ids[n] = 100 + i;
      }
      if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  // Records the flags and named identifiers of the call, so that a test can check how the client
  // called as well as what it got back.
  HRESULT Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO* e,
                 unsigned*) override {
    lastFlags = flags;
    lastNamed.assign(p->rgdispidNamedArgs, p->rgdispidNamedArgs + p->cNamedArgs);
    if (result) VariantInit(result);
    std::string text;
    switch (id) {
      case 1:
        if (flags == DISPATCH_PROPERTYPUT) {
          // A put carries its value as one named argument, DISPID_PROPERTYPUT; a client that
          // leaves it out fails here.
          if (p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
          return ole::ReadString(p->rgvarg[0], caption);
        }
        *result = ole::MakeBstr(caption);
        return S_OK;
      case 2:
        if (flags == DISPATCH_PROPERTYPUT) return ole::ReadI4(p->rgvarg[0], count);
        *result = ole::MakeI4(count);
        return S_OK;
      case 3: {
        if (flags != DISPATCH_METHOD) return DISP_E_MEMBERNOTFOUND;
        // Named arguments first, then positional ones, each list last-first.
        std::string name, greeting = "Hello";
        // With positional "Cy" and Greeting "Howdy", cArgs is 2 and cNamedArgs 1: rgvarg[0] is the
        // greeting under 101, and rgvarg[1] is the first positional, the name. For "Ann", "Hi" the
        // array holds Hi then Ann, so k = 0 reads index 1.
        const unsigned positional = p->cArgs - p->cNamedArgs;
        for (unsigned i = 0; i < p->cNamedArgs; ++i)
          ole::ReadString(p->rgvarg[i], p->rgdispidNamedArgs[i] == 100 ? name : greeting);
        for (unsigned k = 0; k < positional; ++k)
          ole::ReadString(p->rgvarg[p->cArgs - 1 - k], k == 0 ? name : greeting);
        if (name.empty()) return DISP_E_PARAMNOTFOUND;
        *result = ole::MakeBstr(greeting + ", " + name);
        return S_OK;
      }
      case 4: {
        std::int32_t deferred = 0;
        if (p->cArgs) ole::ReadI4(p->rgvarg[0], deferred);
        e->bstrSource = BstrFromAnsi("Greeter");
        e->bstrHelpFile = BstrFromAnsi("greeter.hlp");
        e->dwHelpContext = 12;
        // A code of the server's own, different from the DISP_E_EXCEPTION returned, so a test can
        // tell which of the two the client reports.
        e->scode = static_cast<SCODE>(0x800A0400);
        if (deferred) e->pfnDeferredFillIn = FillLater;
        else e->bstrDescription = BstrFromAnsi("The greeter is out of words");
        return DISP_E_EXCEPTION;
      }
      case 5:
        result->vt = VT_DISPATCH;
        // The variant takes the new object's first reference, so clearing the variant releases the
        // greeter.
        result->pdispVal = new TGreeter();
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  std::string caption = "none";
  std::int32_t count = 0;
  // Overwritten by the next Invoke, so check it right after the call in question.
  Word lastFlags = 0;
  std::vector<DISPID> lastNamed;

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
  }
};

// Each test starts with the greeter class registered and two ProgIDs written. root_ is a member
// and so exists before SetUp touches the registry.
class AutomationClient : public ::testing::Test {
protected:
  void SetUp() override {
    CoRegisterClass(CLSID_Greeter, [] { return static_cast<IUnknown*>(static_cast<IDispatch*>(new TGreeter())); });
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("Sample.Greeter\\CLSID", true));
    // CLSIDFromProgID reads this value, and the class itself comes from the process table filled
    // above, so no server library is involved.
    reg.WriteString("", GUIDToString(CLSID_Greeter));
    reg.CloseKey();
    // A ProgID whose class is not registered anywhere.
    ASSERT_TRUE(reg.OpenKey("Sample.Gone\\CLSID", true));
    // Differs from CLSID_Greeter in the last digit only, so the ProgID resolves but the class
    // lookup finds nothing.
    reg.WriteString("", "{0B5C1E2A-7D34-4F60-8A11-3C9E2D7F5B11}");
  }
  // Runs after the test body's locals are gone, so variants declared there have let go of their
  // objects by now.
  void TearDown() override {
    CoUnregisterClass(CLSID_Greeter);
    EXPECT_EQ(greeters, 0) << "a reference was leaked";
  }
  // Only EOleSysError and its descendants are caught; another exception reaches the test framework
  // as a failure. The fixed text makes a missing exception show up as a mismatch.
  template <class F>
  static std::string FailureText(F f, long* code = nullptr) {
    try {
      f();
    } catch (const EOleSysError& e) {
      if (code) *code = e.ErrorCode;
      return e.GetMessage();
    }
    return "(no failure)";
  }
  testing_support::TempRoot root_{"ole-client"};
};

TEST_F(AutomationClient, RunningObjectTableByClassLatestFirst) {
  // A non-null start value proves that a failed lookup clears the pointer.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(GetActiveObject(CLSID_Greeter, nullptr, &none), MK_E_UNAVAILABLE);
  EXPECT_EQ(none, nullptr);
  auto* first = new TGreeter();
  auto* second = new TGreeter();
  DWORD r1 = 0, r2 = 0;
  ASSERT_EQ(RegisterActiveObject(first, CLSID_Greeter, ACTIVEOBJECT_STRONG, &r1), S_OK);
  EXPECT_EQ(first->RefCount(), 2u) << "a strong registration holds a reference";
  ASSERT_EQ(RegisterActiveObject(second, CLSID_Greeter, ACTIVEOBJECT_WEAK, &r2), S_OK);
  EXPECT_EQ(second->RefCount(), 1u) << "a weak one does not";
  EXPECT_NE(r1, r2);
  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(CLSID_Greeter, nullptr, &found), S_OK);
  // The later registration wins while both are active. The casts give the same IUnknown pointer
  // that was registered.
  EXPECT_EQ(found, static_cast<IUnknown*>(static_cast<IDispatch*>(second)));
  found->Release();
  EXPECT_EQ(RevokeActiveObject(r2, nullptr), S_OK);
  EXPECT_EQ(RevokeActiveObject(r2, nullptr), E_INVALIDARG);
  ASSERT_EQ(GetActiveObject(CLSID_Greeter, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(static_cast<IDispatch*>(first)));
  found->Release();
  EXPECT_EQ(RevokeActiveObject(r1, nullptr), S_OK);
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(GetActiveObject(CLSID_Greeter, nullptr, &found), MK_E_UNAVAILABLE);
  first->Release();
  second->Release();
}

TEST_F(AutomationClient, PropertiesAndMethodsByNameWithNamedArguments) {
  OleVariant greeter = CreateOleObject("Sample.Greeter");
  ASSERT_EQ(greeter.Type(), VT_DISPATCH);
  // The object lives in this process with no proxy between, so the downcast reaches the server
  // itself. greeter must outlive the pointer.
  auto* server = static_cast<TGreeter*>(greeter.Dispatch());
  greeter.Set("caption", "Front door");
  EXPECT_EQ(server->lastFlags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(server->lastNamed, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_EQ(greeter.Get("Caption").AsString(), "Front door");
  greeter.Set("Count", 41);
  EXPECT_EQ(greeter.Get("Count").AsInteger(), 41);
  EXPECT_EQ(server->lastFlags, DISPATCH_PROPERTYGET);

  struct Case {
    std::vector<OleVariant> args;
    std::vector<TOleNamedArg> named;
    std::string expected;
  };
  const Case cases[] = {
      {{"Ann"}, {}, "Hello, Ann"},
      {{"Ann", "Hi"}, {}, "Hi, Ann"},
      {{}, {{"Name", "Bob"}, {"Greeting", "Good day"}}, "Good day, Bob"},
      {{}, {{"Greeting", "Good day"}, {"Name", "Bob"}}, "Good day, Bob"},  // order of names is free
      {{"Cy"}, {{"Greeting", "Howdy"}}, "Howdy, Cy"},                     // positional then named
  };
  for (const Case& c : cases) EXPECT_EQ(greeter.Call("Greet", c.args, c.named).AsString(), c.expected);
  // This check and the next look at the last call only, so they depend on the "Howdy" case staying
  // at the end of the list.
  EXPECT_EQ(server->lastFlags, DISPATCH_METHOD);
  EXPECT_EQ(server->lastNamed, std::vector<DISPID>{101});  // the named Greeting by its DISPID
}

TEST_F(AutomationClient, ActiveObjectFoundByProgId) {
  long code = 0;
  EXPECT_EQ(FailureText([] { GetActiveOleObject("Sample.Greeter"); }, &code), "Operation unavailable");
  EXPECT_EQ(code, MK_E_UNAVAILABLE);
  OleVariant created = CreateOleObject("Sample.Greeter");
  DWORD reg = 0;
  // Weak, so the entry holds no reference and must be revoked before created goes away.
  ASSERT_EQ(RegisterActiveObject(created.Dispatch(), CLSID_Greeter, ACTIVEOBJECT_WEAK, &reg), S_OK);
  created.Set("Caption", "running");
  OleVariant found = GetActiveOleObject("Sample.Greeter");
  EXPECT_EQ(found.Dispatch(), created.Dispatch());
  EXPECT_EQ(found.Get("Caption").AsString(), "running");
  // By "{CLSID}" as well as by ProgID.
  EXPECT_EQ(GetActiveOleObject(GUIDToString(CLSID_Greeter)).Dispatch(), created.Dispatch());
  EXPECT_EQ(RevokeActiveObject(reg, nullptr), S_OK);
}

TEST_F(AutomationClient, FailuresCarryThePlatformsOrTheServersText) {
  long code = 0;
  // Missing has no key and fails as a class string; Gone, below, has one and fails at the class
  // itself.
  EXPECT_EQ(FailureText([] { CreateOleObject("Sample.Missing"); }, &code), "Invalid class string");
  EXPECT_EQ(code, CO_E_CLASSSTRING);
  EXPECT_EQ(FailureText([] { CreateOleObject("Sample.Gone"); }, &code), "Class not registered");
  EXPECT_EQ(code, REGDB_E_CLASSNOTREG);
  OleVariant greeter = CreateOleObject("Sample.Greeter");
  // An unknown member is named in the message; an unknown parameter of a known member gets the
  // general text.
  EXPECT_EQ(FailureText([&] { greeter.Call("Wave"); }, &code), "Method 'Wave' not supported by automation object");
  EXPECT_EQ(code, DISP_E_UNKNOWNNAME);
  EXPECT_EQ(FailureText([&] { greeter.Call("Greet", {}, {{"Nickname", "x"}}); }), "Unknown name");
  EXPECT_EQ(FailureText([&] { greeter.Call("Greet"); }), "Parameter not found");
  EXPECT_EQ(FailureText([] { OleVariant(5).Get("Caption"); }), "Variant does not reference an automation object");
  EXPECT_EQ(FailureText([] { OleVariant("five").AsInteger(); }), "Type mismatch");

  try {
    // 0 asks for the description at once; the later call with 1 asks for the deferred one.
    greeter.Call("Fail", {0});
    ADD_FAILURE() << "no failure";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.GetMessage(), "The greeter is out of words");
    EXPECT_EQ(e.Source, "Greeter");
    EXPECT_EQ(e.HelpFile, "greeter.hlp");
    EXPECT_EQ(e.GetHelpContext(), 12);
    // ErrorCode may be a 64-bit long, in which the negative code is sign-extended; the mask
    // compares the low 32 bits.
    EXPECT_EQ(static_cast<unsigned long>(e.ErrorCode) & 0xFFFFFFFFu, 0x800A0400u);
  }
  try {
    greeter.Call("Fail", {1});
    ADD_FAILURE() << "no failure";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.GetMessage(), "Filled in later");
  }
}

TEST_F(AutomationClient, VariantsOwnTheirValues) {
  OleVariant a = CreateOleObject("Sample.Greeter");
  auto* server = static_cast<TGreeter*>(a.Dispatch());
  EXPECT_EQ(server->RefCount(), 1u);
  {
    OleVariant b = a;
    EXPECT_EQ(server->RefCount(), 2u);
    // A move hands over the reference: b ends empty and the count stays at 2, for a and c.
    OleVariant c = std::move(b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(server->RefCount(), 2u);
    // Owned by the variant, so leaving the block brings greeters back to 1.
    OleVariant spawned = c.Call("Spawn");
    EXPECT_EQ(greeters, 2);
  }
  EXPECT_EQ(greeters, 1);
  EXPECT_EQ(server->RefCount(), 1u);
  OleVariant text = std::string("copy me");
  OleVariant copy = text;
  text = OleVariant(true);
  EXPECT_EQ(copy.AsString(), "copy me");
  EXPECT_TRUE(text.AsBoolean());
  // Drops the last reference, so server no longer points to a live object after this.
  a.Clear();
  EXPECT_TRUE(a.IsEmpty());
}

}  // namespace
