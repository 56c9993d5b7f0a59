// The add-in's entry: INITEXPERT0017 in the build for the newer IDE, INITEXPERT0016 in the
// build for the older one.
#include "HelpHint.h"
#include "SrcXpt.h"

#include <vcl/Forms.h>

#ifndef TARVISH_IDE_VERSION
#define TARVISH_IDE_VERSION 3
#endif

namespace {
bool g_entered = false;
}

TIdeServices* g_tarvishServices = nullptr;

static bool TarvishEntry(TIdeServices* services, TExpertRegisterProc registerProc, TExpertTerminateProc& terminate) {
  if (g_entered) return false;
  g_entered = true;
  g_tarvishServices = services;
  // The IDE's window owns the add-in's forms (the shared application stays as it is).
  if (services) SetTarvishOwnerWindow(services->IdeOwnerWindow());
  terminate = nullptr;
  TSourceExpert* expert = new TSourceExpert(services);
  registerProc(expert);
  // The context-help window, owned by the application: the host frees it (and so removes its
  // hooks) with the library's other application-owned objects when the library unloads.
  HelpWindow();
  return true;
}

#if TARVISH_IDE_VERSION == 3
extern "C" __attribute__((visibility("default"))) bool INITEXPERT0017(TIdeServices* services,
                                                                     TExpertRegisterProc registerProc,
                                                                     TExpertTerminateProc& terminate) {
  return TarvishEntry(services, registerProc, terminate);
}
#else
extern "C" __attribute__((visibility("default"))) bool INITEXPERT0016(TIdeServices* services,
                                                                     TExpertRegisterProc registerProc,
                                                                     TExpertTerminateProc& terminate) {
  return TarvishEntry(services, registerProc, terminate);
}
#endif
