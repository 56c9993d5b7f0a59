// Engines that this build does not offer.
#include <sapi/Engines.h>
#ifndef SAPI_HAVE_ESPEAK
std::shared_ptr<sapi::TTTSProvider> sapi::EspeakProvider() { return nullptr; }
#endif
#ifndef SAPI_HAVE_POCKETSPHINX
std::shared_ptr<sapi::TSRProvider> sapi::PocketsphinxProvider() { return nullptr; }
#endif
