// The display's CLIPBOARD selection: owned and served by a thread with its own X connection.
// Kept apart from the window layer's headers (X's names clash with them).
#include "XSelection.h"

#if WIN_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace win::xselection {
namespace {

using Clock = std::chrono::steady_clock;
// How long another program may take to answer a request for its data (and the program's
// thread waits for this one's answer): a frozen owner never freezes this program.
constexpr auto kAnswerWait = std::chrono::seconds(3);
// An incremental transfer whose reader stopped reading is dropped after this pause.
constexpr auto kTransferIdle = std::chrono::seconds(10);

// A request of the program's thread, answered by the selection thread.
struct Request {
  enum Kind { kPublish, kQuery, kFetch } kind = kQuery;
  std::vector<Target> targets;  // kPublish
  std::string target;           // kFetch
  bool done = false;
  bool ok = false;
  Owner owner;
  std::optional<Bytes> data;
};

// One target on offer; its data is made on the first request and kept for the next ones.
struct Offered {
  Atom atom = None;
  Atom type = None;
  Producer produce;
  std::shared_ptr<const Bytes> made;
};

// Data sent piece by piece (INCR) to a program that deletes each piece once read.
struct Transfer {
  Window requestor = None;
  Atom property = None, type = None;
  std::shared_ptr<const Bytes> data;
  std::size_t offset = 0;
  Clock::time_point idleUntil;
};

// Another owner's data being read for a kFetch request.
struct Reading {
  std::shared_ptr<Request> request;
  Atom target = None;
  bool incremental = false;
  Bytes data;
  Clock::time_point deadline;
};

Display* gOwnDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;

// Errors on this thread's connection are expected (a requestor window that went away before
// its answer) and ignored; any other connection's errors go to the handler that was there.
int OnXError(Display* display, XErrorEvent* error) {
  if (display == gOwnDisplay) return 0;
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

std::atomic<bool> gConnectionLost{false};
XIOErrorHandler gPreviousIoHandler = nullptr;

// The display went away (it ended, or its connection broke): the thread stops for good and
// the clipboard stays inside the program; the program itself goes on. Another connection's
// loss goes to the handler that was there.
int OnXIoError(Display* display) {
  if (display != gOwnDisplay) return gPreviousIoHandler ? gPreviousIoHandler(display) : 0;
  gConnectionLost = true;
  for (;;) pause();
}

class Selector {
public:
  bool Open(const char* name) {
    display_ = XOpenDisplay(name);
    if (!display_) return false;
    gOwnDisplay = display_;
    gPreviousHandler = XSetErrorHandler(OnXError);
    gPreviousIoHandler = XSetIOErrorHandler(OnXIoError);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return false;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = AtomOf("CLIPBOARD");
    targets_ = AtomOf("TARGETS");
    timestamp_ = AtomOf("TIMESTAMP");
    multiple_ = AtomOf("MULTIPLE");
    incr_ = AtomOf("INCR");
    utf8_ = AtomOf("UTF8_STRING");
    text_ = AtomOf("TEXT");
    readInto_ = AtomOf("COLLECTION_CLIPBOARD_DATA");
    stamp_ = AtomOf("COLLECTION_CLIPBOARD_TIME");
    int error = 0;
    hasFixes_ = XFixesQueryExtension(display_, &fixesEvents_, &error) != 0;
    if (hasFixes_)
      XFixesSelectSelectionInput(display_, root, clipboard_,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
    if (XGetSelectionOwner(display_, clipboard_) != None) generation_ = 1;
    // Pieces of INCR transfers: well under the largest request the server takes.
    const long maxRequest = XExtendedMaxRequestSize(display_) ? XExtendedMaxRequestSize(display_)
                                                              : XMaxRequestSize(display_);
    chunk_ = std::clamp<std::size_t>(std::size_t(maxRequest) * 4 / 2, 4096, std::size_t(256) << 10);
    XFlush(display_);
    return true;
  }

  // Hands a request to the thread and waits (bounded) for its answer.
  bool Ask(const std::shared_ptr<Request>& request) {
    if (gConnectionLost) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(request);
    const std::uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) { /* the counter is full: the thread is awake anyway */ }
    return answered_.wait_for(lock, kAnswerWait + std::chrono::seconds(1), [&] { return request->done; });
  }

  [[noreturn]] void Run() {
    for (;;) {
      TakeRequests();
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
      }
      Expire();
      XFlush(display_);
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
      poll(fds, 2, PollTimeoutMs());
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        if (read(wake_, &count, sizeof count) < 0) { /* nothing was there */ }
      }
    }
  }

private:
  Display* display_ = nullptr;
  Window window_ = None;
  int wake_ = -1;
  Atom clipboard_ = None, targets_ = None, timestamp_ = None, multiple_ = None, incr_ = None, utf8_ = None,
       text_ = None, readInto_ = None, stamp_ = None;
  bool hasFixes_ = false;
  int fixesEvents_ = 0;
  std::size_t chunk_ = 65536;

  bool ours_ = false;
  Time ownedSince_ = CurrentTime;
  std::uint64_t generation_ = 0;
  std::vector<Offered> offer_;
  std::vector<Transfer> transfers_;
  std::optional<Reading> reading_;

  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<std::shared_ptr<Request>> queue_;

  Atom AtomOf(const std::string& name) { return XInternAtom(display_, name.c_str(), False); }

  void Answer(const std::shared_ptr<Request>& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    request->done = true;
    answered_.notify_all();
  }

  void TakeRequests() {
    for (;;) {
      std::shared_ptr<Request> request;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // A read waits until the one before it ended.
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const auto& r) { return r->kind != Request::kFetch || !reading_; });
        if (it == queue_.end()) return;
        request = *it;
        queue_.erase(it);
      }
      switch (request->kind) {
        case Request::kQuery: Query(request); break;
        case Request::kPublish: Publish(request); break;
        case Request::kFetch: StartReading(request); break;
      }
    }
  }

  // A round trip first: whatever another program did before the question is then known.
  void Query(const std::shared_ptr<Request>& request) {
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      Handle(event);
    }
    request->owner = Owner{ours_, generation_};
    request->ok = true;
    Answer(request);
  }

  // The server's time now (a property change stamps it): the selection is taken at a real
  // time, so requests made before it are told apart.
  Time ServerTime() {
    XChangeProperty(display_, window_, stamp_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        display_, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
          auto* self = reinterpret_cast<Selector*>(arg);
          return e->type == PropertyNotify && e->xproperty.window == self->window_ &&
                 e->xproperty.atom == self->stamp_;
        },
        reinterpret_cast<XPointer>(this));
    return event.xproperty.time;
  }

  void Publish(const std::shared_ptr<Request>& request) {
    const Time now = ServerTime();
    XSetSelectionOwner(display_, clipboard_, window_, now);
    if (XGetSelectionOwner(display_, clipboard_) == window_) {
      ours_ = true;
      ownedSince_ = now;
      offer_.clear();
      for (Target& t : request->targets) {
        Offered o;
        o.atom = AtomOf(t.name);
        o.type = o.atom == text_ ? utf8_ : o.atom;
        o.produce = std::move(t.produce);
        offer_.push_back(std::move(o));
      }
      request->ok = true;
    }
    Answer(request);
  }

  void StartReading(const std::shared_ptr<Request>& request) {
    Reading r;
    r.request = request;
    r.target = AtomOf(request->target);
    r.deadline = Clock::now() + kAnswerWait;
    XDeleteProperty(display_, window_, readInto_);
    XConvertSelection(display_, clipboard_, r.target, readInto_, window_, CurrentTime);
    reading_ = std::move(r);
  }

  void EndReading(std::optional<Bytes> data) {
    if (!reading_) return;
    reading_->request->data = std::move(data);
    reading_->request->ok = reading_->request->data.has_value();
    Answer(reading_->request);
    reading_.reset();
    XDeleteProperty(display_, window_, readInto_);
  }

  // The property our window was given, deleted as read (which asks an INCR sender for more).
  // False when it is not there or too big.
  bool TakeProperty(Atom& type, Bytes& out) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const long longs = long(kMaxBytes / 4);
    if (XGetWindowProperty(display_, window_, readInto_, 0, longs, True, AnyPropertyType, &actualType, &format, &items,
                           &after, &data) != Success)
      return false;
    bool ok = actualType != None && after == 0;
    type = actualType;
    out.clear();
    if (ok && data) {
      if (format == 8) {
        out.assign(data, data + items);
      } else if (format == 32 && actualType == XA_ATOM) {
        // A list of targets: their names, one a line.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
          char* name = atoms[i] != None ? XGetAtomName(display_, atoms[i]) : nullptr;
          if (!name) continue;
          out.insert(out.end(), name, name + std::strlen(name));
          out.push_back('\n');
          XFree(name);
        }
      } else if (format == 32 && actualType == incr_) {
        // The size the sender announced; only a hint.
      } else {
        ok = false;
      }
    }
    if (data) XFree(data);
    return ok;
  }

  void OnSelectionNotify(const XSelectionEvent& e) {
    if (!reading_ || e.requestor != window_ || e.selection != clipboard_ || e.target != reading_->target) return;
    if (e.property == None) return EndReading(std::nullopt);
    Atom type = None;
    Bytes bytes;
    if (!TakeProperty(type, bytes)) return EndReading(std::nullopt);
    if (type == incr_) {
      reading_->incremental = true;
      reading_->deadline = Clock::now() + kAnswerWait;
      return;
    }
    EndReading(std::move(bytes));
  }

  void OnOwnPropertyNotify(const XPropertyEvent& e) {
    if (!reading_ || !reading_->incremental || e.atom != readInto_ || e.state != PropertyNewValue) return;
    Atom type = None;
    Bytes piece;
    if (!TakeProperty(type, piece)) return EndReading(std::nullopt);
    if (piece.empty()) return EndReading(std::move(reading_->data));
    if (reading_->data.size() + piece.size() > kMaxBytes) return EndReading(std::nullopt);
    reading_->data.insert(reading_->data.end(), piece.begin(), piece.end());
    reading_->deadline = Clock::now() + kAnswerWait;
  }

  std::shared_ptr<const Bytes> DataOf(Offered& o) {
    if (!o.made) o.made = std::make_shared<const Bytes>(o.produce ? o.produce() : Bytes());
    return o.made;
  }

  // Answers another program's request for our data; false refuses it.
  bool Serve(const XSelectionRequestEvent& e, Atom property) {
    if (!ours_ || e.owner != window_ || e.selection != clipboard_) return false;
    if (e.time != CurrentTime && e.time < ownedSince_) return false;
    if (e.target == targets_) {
      std::vector<Atom> list{targets_, timestamp_};
      for (const Offered& o : offer_) list.push_back(o.atom);
      XChangeProperty(display_, e.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
      return true;
    }
    if (e.target == timestamp_) {
      const long time = long(ownedSince_);
      XChangeProperty(display_, e.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&time), 1);
      return true;
    }
    // MULTIPLE and anything not on offer are refused.
    auto it = std::find_if(offer_.begin(), offer_.end(), [&](const Offered& o) { return o.atom == e.target; });
    if (it == offer_.end()) return false;
    std::shared_ptr<const Bytes> data = DataOf(*it);
    if (data->empty()) return false;
    if (data->size() <= chunk_) {
      XChangeProperty(display_, e.requestor, property, it->type, 8, PropModeReplace, data->data(), int(data->size()));
      return true;
    }
    // Too big for one request: announced as INCR, then sent piece by piece as the reader
    // deletes each one.
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const Transfer& t) { return t.requestor == e.requestor && t.property == property; }),
                     transfers_.end());
    XSelectInput(display_, e.requestor, PropertyChangeMask);
    const long size = long(std::min<std::size_t>(data->size(), LONG_MAX));
    XChangeProperty(display_, e.requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back(Transfer{e.requestor, property, it->type, data, 0, Clock::now() + kTransferIdle});
    return true;
  }

  void OnSelectionRequest(const XSelectionRequestEvent& e) {
    // Old clients name no property: the target's name is used.
    const Atom property = e.property != None ? e.property : e.target;
    const bool served = Serve(e, property);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = e.requestor;
    reply.xselection.selection = e.selection;
    reply.xselection.target = e.target;
    reply.xselection.property = served ? property : None;
    reply.xselection.time = e.time;
    XSendEvent(display_, e.requestor, False, NoEventMask, &reply);
  }

  // The reader deleted the last piece: the next one, and an empty one at the end.
  void OnRequestorPropertyNotify(const XPropertyEvent& e) {
    if (e.state != PropertyDelete) return;
    for (std::size_t i = 0; i < transfers_.size(); ++i) {
      Transfer& t = transfers_[i];
      if (t.requestor != e.window || t.property != e.atom) continue;
      const std::size_t n = std::min(chunk_, t.data->size() - t.offset);
      XChangeProperty(display_, t.requestor, t.property, t.type, 8, PropModeReplace, t.data->data() + t.offset, int(n));
      t.offset += n;
      t.idleUntil = Clock::now() + kTransferIdle;
      if (n == 0) {
        XSelectInput(display_, t.requestor, NoEventMask);
        transfers_.erase(transfers_.begin() + long(i));
      }
      return;
    }
  }

  void LostOwnership() {
    ours_ = false;
    offer_.clear();
  }

  void Handle(const XEvent& event) {
    switch (event.type) {
      case SelectionRequest: OnSelectionRequest(event.xselectionrequest); return;
      case SelectionNotify: OnSelectionNotify(event.xselection); return;
      case SelectionClear:
        if (event.xselectionclear.selection == clipboard_ && event.xselectionclear.window == window_) {
          LostOwnership();
          if (!hasFixes_) ++generation_;
        }
        return;
      case PropertyNotify:
        if (event.xproperty.window == window_) OnOwnPropertyNotify(event.xproperty);
        else OnRequestorPropertyNotify(event.xproperty);
        return;
      default: break;
    }
    if (hasFixes_ && event.type == fixesEvents_ + XFixesSelectionNotify) {
      const auto& e = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
      if (e.selection != clipboard_ || e.owner == window_) return;
      if (ours_) LostOwnership();
      ++generation_;
    }
  }

  void Expire() {
    const auto now = Clock::now();
    if (reading_ && now >= reading_->deadline) EndReading(std::nullopt);
    for (std::size_t i = transfers_.size(); i-- > 0;)
      if (now >= transfers_[i].idleUntil) {
        XSelectInput(display_, transfers_[i].requestor, NoEventMask);
        transfers_.erase(transfers_.begin() + long(i));
      }
  }

  int PollTimeoutMs() const {
    std::optional<Clock::time_point> next;
    if (reading_) next = reading_->deadline;
    for (const Transfer& t : transfers_)
      if (!next || t.idleUntil < *next) next = t.idleUntil;
    if (!next) return -1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    return int(std::clamp<long long>(ms + 1, 0, 60000));
  }
};

std::mutex gStartMutex;
Selector* gSelector = nullptr;  // made once, never freed: the thread runs until the program ends
bool gTried = false;

std::optional<Request> AskSelector(Request request) {
  Selector* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(gStartMutex);
    s = gSelector;
  }
  if (!s) return std::nullopt;
  auto shared = std::make_shared<Request>(std::move(request));
  if (!s->Ask(shared)) return std::nullopt;
  return *shared;
}

}  // namespace

bool Start(const char* display) {
  std::lock_guard<std::mutex> lock(gStartMutex);
  if (gTried) return gSelector != nullptr;
  gTried = true;
  auto* s = new Selector();
  if (!s->Open(display)) return false;  // kept: a half-opened selector is never used
  gSelector = s;
  std::thread([s] { s->Run(); }).detach();
  return true;
}

bool Running() {
  std::lock_guard<std::mutex> lock(gStartMutex);
  return gSelector != nullptr && !gConnectionLost;
}

bool Publish(std::vector<Target> targets) {
  Request r;
  r.kind = Request::kPublish;
  r.targets = std::move(targets);
  auto answer = AskSelector(std::move(r));
  return answer && answer->ok;
}

std::optional<Owner> Query() {
  Request r;
  r.kind = Request::kQuery;
  auto answer = AskSelector(std::move(r));
  if (!answer || !answer->ok) return std::nullopt;
  return answer->owner;
}

std::optional<Bytes> Fetch(const std::string& target) {
  Request r;
  r.kind = Request::kFetch;
  r.target = target;
  auto answer = AskSelector(std::move(r));
  if (!answer || !answer->ok) return std::nullopt;
  return std::move(answer->data);
}

std::vector<std::string> Targets() {
  std::vector<std::string> names;
  auto list = Fetch("TARGETS");
  if (!list) return names;
  std::string name;
  for (unsigned char c : *list) {
    if (c == '\n') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name.push_back(char(c));
    }
  }
  return names;
}

}  // namespace win::xselection

#else  // no X library: the clipboard stays inside the program

namespace win::xselection {
bool Start(const char*) { return false; }
bool Running() { return false; }
bool Publish(std::vector<Target>) { return false; }
std::optional<Owner> Query() { return std::nullopt; }
std::vector<std::string> Targets() { return {}; }
std::optional<Bytes> Fetch(const std::string&) { return std::nullopt; }
}  // namespace win::xselection

#endif
