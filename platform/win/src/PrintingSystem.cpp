// The printers of the machine's printing system (CUPS), read through its client library:
// each printer's device URI, make and model, papers and bins as it describes them, defaults.
#include "PrintingSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#if WIN_HAVE_CUPS
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>
#endif

namespace win::printing {

#if WIN_HAVE_CUPS
namespace {

// A server that does not answer within this time is taken as no printing system.
constexpr int kConnectTimeoutMs = 2000;
constexpr short kFirstOwnPaper = 256;  // DMPAPER_USER: papers the platform has no number for
constexpr short kFirstOwnBin = 256;    // DMBIN_USER

// The platform's numbers of the printing system's standard paper names.
struct TKnownPaper {
  const char* media;
  short number;
};
const TKnownPaper kKnownPapers[] = {
    {"na_letter_8.5x11in", DMPAPER_LETTER},         {"na_ledger_11x17in", DMPAPER_TABLOID},
    {"na_legal_8.5x14in", DMPAPER_LEGAL},           {"na_executive_7.25x10.5in", DMPAPER_EXECUTIVE},
    {"iso_a3_297x420mm", DMPAPER_A3},               {"iso_a4_210x297mm", DMPAPER_A4},
    {"iso_a5_148x210mm", DMPAPER_A5},               {"jis_b5_182x257mm", DMPAPER_B5},
    {"na_number-10_4.125x9.5in", DMPAPER_ENV_10},   {"iso_dl_110x220mm", DMPAPER_ENV_DL},
};

// A bin's keyword or a description file's name of it, compared without case and punctuation
// ("Tray1", "tray-1" and "TRAY_1" are one).
std::string BinKey(const std::string& name) {
  // Letters and digits survive, lower-cased, so "Large-Capacity" becomes "largecapacity". A name
  // without either gives an empty key, which equals no entry of kKnownBins.
  std::string key;
  for (char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch))) key += char(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

// The platform's numbers of the standard bin keywords.
struct TKnownBin {
  const char* source;
  short number;
};
// Several keywords share one number. A printer that lists both "main" and "tray-1" gets
// DMBIN_UPPER for whichever comes first, and the callers give the other a number from kFirstOwnBin
// up.
const TKnownBin kKnownBins[] = {
    {"auto", DMBIN_AUTO},         {"main", DMBIN_UPPER},          {"top", DMBIN_UPPER},
    {"tray-1", DMBIN_UPPER},      {"upper", DMBIN_UPPER},         {"bottom", DMBIN_LOWER},
    {"lower", DMBIN_LOWER},       {"tray-2", DMBIN_LOWER},        {"middle", DMBIN_MIDDLE},
    {"manual", DMBIN_MANUAL},     {"envelope", DMBIN_ENVELOPE},   {"large-capacity", DMBIN_LARGECAPACITY},
};

struct HttpCloser {
  void operator()(http_t* h) const { httpClose(h); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

// The caller owns the connection, which closes when the returned object goes out of scope. The
// result is empty when the server cannot be reached in time, so test it before use. The 1 asks for
// blocking transfers.
Connection Connect() {
  cupsSetServer(nullptr);  // CUPS_SERVER and the client settings as they are now
  return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                                 nullptr));
}

// The client library answers null for an option or value that is absent, and a std::string must
// not be built from null.
std::string Text(const char* s) { return s ? s : ""; }

// Counts upwards from the given number until one is not in the list: with 1, 256 and 257 used,
// starting at 256 gives 258. The caller has to add the result to the list before asking again, or
// it gets the same number twice.
short NextFree(const std::vector<short>& used, short from) {
  while (std::find(used.begin(), used.end(), from) != used.end()) ++from;
  return from;
}

// Gives each paper a number that is unique within this printer. The same number goes into the
// paper list, the form list and the media map, and SubmitPdf later uses it to find the keyword to
// send.
void ReadPapers(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, TSystemPrinter& p) {
  TPrinterSetup& s = p.setup;
  const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  // Remembers the last number handed out, so the next search resumes there instead of at 256.
  short own = kFirstOwnPaper;
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    // The same paper may come more than once (with other margins).
    if (std::any_of(p.media.begin(), p.media.end(), [&](const auto& m) { return m.second == size.media; })) continue;
    short number = 0;
    for (const TKnownPaper& k : kKnownPapers)
      if (std::strcmp(k.media, size.media) == 0) number = k.number;
    if (number == 0 || std::find(s.papers.begin(), s.papers.end(), number) != s.papers.end())
      number = own = NextFree(s.papers, own);
    const char* shown = cupsLocalizeDestMedia(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    s.papers.push_back(number);
    // The library measures in hundredths of a millimetre and the form in tenths: A4 comes as 21000
    // by 29700 and is stored as 2100 by 2970. The keyword stands in when there is no localized
    // name.
    s.forms.push_back(TPaperForm{number, shown && *shown ? shown : size.media, size.width / 10, size.length / 10});
    p.media[number] = size.media;
  }
  // The default is matched by keyword, because the numbers were made up in the loop above. If it
  // is not among the listed papers, the check at the end picks the first one.
  cups_size_t standard{};
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &standard))
    for (const auto& [number, media] : p.media)
      if (media == standard.media) s.paper = number;
  // The list and the media map are filled together, so that SubmitPdf still finds a keyword for
  // either paper.
  if (s.papers.empty()) {
    s.papers = {DMPAPER_A4, DMPAPER_LETTER};
    p.media = {{DMPAPER_A4, "iso_a4_210x297mm"}, {DMPAPER_LETTER, "na_letter_8.5x11in"}};
  }
  // Taking the front needs a paper in the list, which the fallback above has just ensured.
  if (std::find(s.papers.begin(), s.papers.end(), s.paper) == s.papers.end()) s.paper = s.papers.front();
}

// Numbers the bins as ReadPapers does the papers. For "main", "tray-1", "tray-2" the result is
// DMBIN_UPPER, 256 and DMBIN_LOWER, since the second would repeat the first's number.
void ReadBins(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, TSystemPrinter& p) {
  TPrinterSetup& s = p.setup;
  std::vector<short> used;
  short own = kFirstOwnBin;
  if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "media-source")) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      const std::string keyword = Text(ippGetString(a, i, nullptr));
      if (keyword.empty()) continue;
      short number = 0;
      for (const TKnownBin& k : kKnownBins)
        if (BinKey(keyword) == BinKey(k.source)) number = k.number;
      if (number == 0 || std::find(used.begin(), used.end(), number) != used.end()) number = own = NextFree(used, own);
      used.push_back(number);
      const char* shown = cupsLocalizeDestValue(http, dest, info, "media-source", keyword.c_str());
      s.bins.emplace_back(number, shown && *shown ? shown : keyword);
      p.sources[number] = {"media-source", keyword};
    }
  }
  if (s.bins.empty()) s.bins = {{DMBIN_AUTO, "Automatically Select"}};
  s.bin = s.bins.front().first;
  if (ipp_attribute_t* d = cupsFindDestDefault(http, dest, info, "media-source")) {
    const std::string keyword = Text(ippGetString(d, 0, nullptr));
    for (const auto& [number, source] : p.sources)
      if (source.second == keyword) s.bin = number;
  }
}

// A queue with a description file (a driver's PPD) names its papers and bins there, in the
// printer's own words ("US Letter", "Manual Feed"), which the IPP attributes do not carry.
// The description file API is the only way to them; false when the queue has none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
bool ReadFromDescription(http_t* http, const char* name, TSystemPrinter& p) {
  char file[1024] = "";
  time_t modified = 0;
  if (cupsGetPPD3(http, name, &modified, file, sizeof file) != HTTP_STATUS_OK || !*file) return false;
  ppd_file_t* ppd = ppdOpenFile(file);
  // The copy was made for this call and belongs to it. It is deleted before the null check, so it
  // is gone even when it could not be parsed.
  unlink(file);
  if (!ppd) return false;
  TPrinterSetup& s = p.setup;
  // Sets the marked flag on the default choices; the two loops below read it to find the default
  // paper and bin.
  ppdMarkDefaults(ppd);
  short own = kFirstOwnPaper;
  if (ppd_option_t* sizes = ppdFindOption(ppd, "PageSize")) {
    for (int i = 0; i < sizes->num_choices; ++i) {
      const ppd_choice_t& c = sizes->choices[i];
      ppd_size_t* size = ppdPageSize(ppd, c.choice);
      if (!size) continue;
      // Translates a description file's name such as "Letter" to the standard "na_letter_8.5x11in"
      // that kKnownPapers uses. It is null for a name with no standard equivalent, and that paper
      // then gets a number of its own.
      const pwg_media_t* standard = pwgMediaForPPD(c.choice);
      short number = 0;
      for (const TKnownPaper& k : kKnownPapers)
        if (standard && std::strcmp(k.media, standard->pwg) == 0) number = k.number;
      if (number == 0 || std::find(s.papers.begin(), s.papers.end(), number) != s.papers.end())
        number = own = NextFree(s.papers, own);
      // In the conversion below a Letter page of 612 by 792 points becomes 2159 by 2794. Adding
      // 0.5 before the cut to int rounds to the nearest tenth.
      s.papers.push_back(number);
      // Points to tenths of a millimetre.
      s.forms.push_back(TPaperForm{number, *c.text ? c.text : c.choice, int(size->width * 254 / 72 + 0.5),
                                   int(size->length * 254 / 72 + 0.5)});
      p.media[number] = c.choice;
      if (c.marked) s.paper = number;
    }
  }
  std::vector<short> used;
  short ownBin = kFirstOwnBin;
  if (ppd_option_t* slots = ppdFindOption(ppd, "InputSlot")) {
    for (int i = 0; i < slots->num_choices; ++i) {
      const ppd_choice_t& c = slots->choices[i];
      short number = 0;
      for (const TKnownBin& k : kKnownBins)
        if (BinKey(c.choice) == BinKey(k.source)) number = k.number;
      if (number == 0 || std::find(used.begin(), used.end(), number) != used.end())
        number = ownBin = NextFree(used, ownBin);
      used.push_back(number);
      s.bins.emplace_back(number, *c.text ? c.text : c.choice);
      // The bin is kept with the option name "InputSlot", where ReadBins stores "media-source".
      // SubmitPdf passes on whichever pair it finds and need not know how the printer was read.
      p.sources[number] = {"InputSlot", c.choice};
      if (c.marked) s.bin = number;
    }
  }
  // The choices and sizes used above point into this structure, so it may be closed only after
  // both loops.
  ppdClose(ppd);
  // A description without usable papers counts as none, and Printers then asks through the IPP
  // attributes.
  return !s.papers.empty();
}
#pragma GCC diagnostic pop

// A default the printer does not report leaves the field in s as it was.
void ReadDefaults(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, TPrinterSetup& s) {
  if (ipp_attribute_t* o = cupsFindDestDefault(http, dest, info, "orientation-requested"))
    s.orientation = ippGetInteger(o, 0) == IPP_ORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (ipp_attribute_t* r = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(r, 0, &y, &units);
    // Dots per centimetre are turned into dots per inch with rounding: 118 gives 299.72 and so
    // 300. The next line keeps the result within 72 to 1200, so 2400 is stored as 1200.
    const int dpi = units == IPP_RES_PER_CM ? int(x * 2.54 + 0.5) : x;
    if (dpi > 0) s.resolution = std::clamp(dpi, 72, 1200);
  }
}

}  // namespace

std::vector<TSystemPrinter> Printers() {
  std::vector<TSystemPrinter> out;
  Connection http = Connect();
  if (!http) return out;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < count; ++i) {
    cups_dest_t* dest = &dests[i];
    if (dest->instance) continue;  // a user's saved options for a printer listed already
    TSystemPrinter p;
    p.isDefault = dest->is_default != 0;
    p.setup.name = dest->name;
    p.setup.system = true;
    p.setup.port = Text(cupsGetOption("device-uri", dest->num_options, dest->options));
    p.setup.driver = Text(cupsGetOption("printer-make-and-model", dest->num_options, dest->options));
    // The queue's description text serves as the driver name when it reports no make and model.
    if (p.setup.driver.empty()) p.setup.driver = Text(cupsGetOption("printer-info", dest->num_options, dest->options));
    if (cups_dinfo_t* info = cupsCopyDestInfo(http.get(), dest)) {
      // The description file goes first because it has the printer's own wording; the attributes
      // are read only when it yields no papers.
      if (!ReadFromDescription(http.get(), dest->name, p)) {
        ReadPapers(http.get(), dest, info, p);
        ReadBins(http.get(), dest, info, p);
      }
      // These checks matter for the description file: it may have no InputSlot option, or no
      // marked choice, which leaves the bin or paper unset. The first paper exists in either case,
      // since both ways of reading end with at least one.
      if (p.setup.bins.empty()) p.setup.bins = {{DMBIN_AUTO, "Automatically Select"}};
      if (std::none_of(p.setup.bins.begin(), p.setup.bins.end(), [&](const auto& b) { return b.first == p.setup.bin; }))
        p.setup.bin = p.setup.bins.front().first;
      if (std::find(p.setup.papers.begin(), p.setup.papers.end(), p.setup.paper) == p.setup.papers.end())
        p.setup.paper = p.setup.papers.front();
      ReadDefaults(http.get(), dest, info, p.setup);
      cupsFreeDestInfo(info);
    } else {
      p.setup.papers = {DMPAPER_A4, DMPAPER_LETTER};
      p.media = {{DMPAPER_A4, "iso_a4_210x297mm"}, {DMPAPER_LETTER, "na_letter_8.5x11in"}};
      p.setup.bins = {{DMBIN_AUTO, "Automatically Select"}};
      p.setup.bin = DMBIN_AUTO;
    }
    out.push_back(std::move(p));
  }
  // The destinations own the names and options read above, so they are released after the loop has
  // copied what it needs.
  cupsFreeDests(count, dests);
  return out;
}

// Looks up the paper and bin numbers in the maps filled by Printers. A number that is not there,
// such as 0, adds no option, and the printer's own default applies.
int SubmitPdf(const TSystemPrinter& printer, const std::string& file, const std::string& title, short paper, short bin,
              std::string* error) {
  Connection http = Connect();
  if (!http) {
    if (error) *error = "The printing system does not answer";
    return 0;
  }
  int count = 0;
  cups_option_t* options = nullptr;
  // cupsAddOption may move the array and returns the new count, so both are carried from call to
  // call and end up in cupsFreeOptions.
  count = cupsAddOption("document-format", "application/pdf", count, &options);
  auto media = printer.media.find(paper);
  if (media != printer.media.end()) count = cupsAddOption("media", media->second.c_str(), count, &options);
  auto source = printer.sources.find(bin);
  // "auto" is the printer's own choice of bin, so it is left out of the job instead of being sent.
  if (source != printer.sources.end() && source->second.second != "auto")
    count = cupsAddOption(source->second.first.c_str(), source->second.second.c_str(), count, &options);
  const int job = cupsPrintFile2(http.get(), printer.setup.name.c_str(), file.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job == 0 && error) *error = Text(cupsLastErrorString());
  return job;
}

#else  // built without the printing system's client library

std::vector<TSystemPrinter> Printers() { return {}; }
int SubmitPdf(const TSystemPrinter&, const std::string&, const std::string&, short, short, std::string* error) {
  if (error) *error = "No printing system";
  return 0;
}

#endif

}  // namespace win::printing
