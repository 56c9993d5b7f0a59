// Mailslot server, client and terminal components.
#include <yarvick/Mailslot.h>

#include <classes/Published.h>
#include <rtl/Crc32.h>
#include <rtl/Streams.h>
#include <rtl/SysErrors.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

// Carries messages between programs over mailslots, with a polling server, a writing client and a
// terminal that joins the two. The server's worker thread sleeps for the interval and then runs
// Poll on the main thread, which compares the waiting count with LastCount and calls the server's
// handler when there is something to report. The terminal is such a handler: it reads the
// messages, checks their headers, drops repeats and fires its own event. Sending goes from the
// terminal, which puts the header in front, to the client, which opens its handle at the first
// write. LastCount links reading and polling, since ReadMessage lowers it and Poll judges from it
// what the handler did.
EMailslotServerError::~EMailslotServerError() = default;
EMailslotClientError::~EMailslotClientError() = default;

const std::uint32_t* const CRCtable = Crc32Table();

std::uint32_t MemCRC(const void* data, std::size_t size) { return Crc32(data, size); }

namespace {

[[noreturn]] void RaiseServerError() { throw EMailslotServerError(MailslotErrorMessage(::GetLastError())); }
[[noreturn]] void RaiseClientError() { throw EMailslotClientError(MailslotErrorMessage(::GetLastError())); }

// The platform cuts mailslot names at 200 characters.
std::string Cut200(std::string s) {
  // The cut applies to the whole path, prefix included: "\\.\mailslot\" takes 13 characters and
  // leaves 187 for the name. Longer names that differ only after that point mean the same
  // mailslot.
  if (s.size() > 200) s.resize(200);
  return s;
}

// Shifts make the byte order independent of the host: 0x11223344 is stored as 44 33 22 11.
void PutU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// Each byte is widened to 32 bits unsigned before the shift, because a byte promoted to int could
// be shifted into the sign bit.
std::uint32_t GetU32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

}  // namespace

// ---- TMailslotThread ------------------------------------------------------------------------

// An auto-reset signal with a timed wait (real time).
struct TMailslotThread::Wake {
  std::mutex m;
  std::condition_variable cv;
  // Remembers a Set that comes while nobody is waiting, so the next Wait returns at once; several
  // such Sets count as one. It also keeps spurious wake-ups from ending a wait.
  bool signalled = false;
  void Set() {
    std::lock_guard<std::mutex> lock(m);
    signalled = true;
    cv.notify_all();
  }
  // Does not tell a signal from a timeout, so the caller has to check its own conditions again
  // afterwards.
  void Wait(DWORD ms) {
    std::unique_lock<std::mutex> lock(m);
    if (ms == INFINITE) cv.wait(lock, [&] { return signalled; });
    else cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return signalled; });
    signalled = false;
  }
};

TMailslotThread::TMailslotThread(TMailslotServer* server, DWORD interval)
    : TThread(false), server_(server), interval_(interval), wake_(new Wake) {}

// The thread must have ended before wake_ is deleted, because Execute waits on it.
TMailslotThread::~TMailslotThread() {
  Stop();
  delete wake_;
}

// The value is stored before the signal, so the woken thread sees it. A sleep in progress is
// measured against the new interval from its old start: going from 1000 to 20 after 300 ms makes
// the poll due immediately.
void TMailslotThread::SetInterval(DWORD interval) {
  interval_ = interval;
  wake_->Set();
}

void TMailslotThread::SetPolling(bool polling) {
  polling_ = polling;
  wake_->Set();
}

bool TMailslotThread::GetPolling() const { return polling_; }

// The terminate flag is set before the signal; a thread woken the other way round could find
// nothing changed and go back to an endless wait. A second call, such as the destructor's after
// the server has already stopped the thread, returns at the first line.
void TMailslotThread::Stop() {
  if (GetFinished()) return;
  Terminate();
  wake_->Set();
  WaitFor();
}

void TMailslotThread::Execute() {
  while (!Terminated()) {
    if (!polling_) {
      wake_->Wait(INFINITE);
      continue;
    }
    // Sleep for the interval on the system's clock; a change of the interval or of the
    // polling state, or Stop, wakes the wait early.
    const DWORD start = GetTickCount();
    // Switching polling off abandons the current sleep. The outer loop then parks the thread, and
    // a full interval starts when polling comes back.
    bool restart = false;
    for (;;) {
      if (Terminated()) return;
      if (!polling_) {
        restart = true;
        break;
      }
      // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
      // gives 32 ms.
      const DWORD elapsed = GetTickCount() - start;
      const DWORD interval = interval_;
      if (elapsed >= interval) break;
      // Wake measures real time while the interval counts ticks, so the sleep goes in slices of at
      // most 50 ms with the tick count read again after each. An interval of 120 is waited as
      // about 50, 50 and 20.
      wake_->Wait(std::min<DWORD>(interval - elapsed, 50));
    }
    if (restart) continue;
    // While the handler reads the waiting messages a batch at a time, the batches follow one
    // another without the interval between them; the main thread's other work runs between.
    do
      Synchronize([this] { Poll(); });
    while (moreWaiting_ && polling_ && !Terminated());
  }
}

void TMailslotThread::Poll() {
  // Runs on the main thread; a server being destroyed or switched off is left alone.
  const bool carryOn = moreWaiting_.exchange(false);
  // Polling may have been switched off, or the thread stopped, after the worker asked for this
  // call. The carry-on flag is already cleared by then, so the worker's batch loop ends too.
  if (Terminated() || !polling_) return;
  const Integer count = server_->GetNumberMessages();
  const Integer before = LastCount;
  // A fall in the count is a change as well, so a handler can be called with nothing waiting. With
  // 600 messages and batches of 256, the first call leaves 344; the next count is also 344, and
  // only carryOn brings the second call, which leaves 88 for the third.
  if (count != LastCount || (carryOn && count > 0)) {
    server_->NewMessage();
    // ReadMessage lowered LastCount once per message the handler read.
    const bool readSome = LastCount < before;
    // Counted afresh, because messages may have arrived while the handler ran.
    LastCount = server_->GetNumberMessages();
    // A handler that read nothing is not called again until the count changes; otherwise it would
    // be called in a tight loop.
    moreWaiting_ = readSome && LastCount > 0;
  }
}

// ---- TMailslotServer ------------------------------------------------------------------------

IMPLEMENT_CLASS(TMailslotServer) {
  Published<&TMailslotServer::GetMailslotName, &TMailslotServer::SetMailslotName>("MailslotName");
  Published<&TMailslotServer::GetMaxMessageSize, &TMailslotServer::SetMaxMessageSize>("MaxMessageSize", 0);
  Published<&TMailslotServer::GetInheritHandle, &TMailslotServer::SetInheritHandle>("InheritHandle", false);
  Published<&TMailslotServer::GetReadTimeOut, &TMailslotServer::SetReadTimeOut>("ReadTimeOut", -1);
  Published<&TMailslotServer::GetHandleValue>("Handle");
  Published<&TMailslotServer::GetMessagePolling, &TMailslotServer::SetMessagePolling>("MessagePolling", true);
  Published<&TMailslotServer::GetThreadPriority, &TMailslotServer::SetThreadPriority>("ThreadPriority", tpNormal);
  Published<&TMailslotServer::GetInterval, &TMailslotServer::SetInterval>("Interval", 1000);
  Published<&TMailslotServer::GetOnNewMessage, &TMailslotServer::SetOnNewMessage>("OnNewMessage");
}

TMailslotServer::TMailslotServer(TComponent* owner) : TMailslotServer(owner, "mailbox") {}

TMailslotServer::TMailslotServer(TComponent* owner, const std::string& mailslotName)
    : TComponent(owner), mailslotName_(mailslotName) {
  // The design state is taken over from the owner before the test below, so that a component
  // dropped on a form being designed opens no mailslot.
  if (owner != nullptr && owner->GetComponentState().Contains(csDesigning)) SetDesigning(true, false);
  if (!Designing()) CreateSlot();  // raises before the thread exists, so nothing is left behind
  Start();
}

TMailslotServer::~TMailslotServer() {
  // The thread goes before the handle, so that no poll works on a closed mailslot.
  if (thread_ != nullptr) {
    thread_->Stop();
    delete thread_;
    thread_ = nullptr;
  }
  FreeSlot();
}

// The thread begins with polling off and stays parked until UpdateThread allows it, which needs a
// handler to be assigned first.
void TMailslotServer::Start() {
  thread_ = new TMailslotThread(this, static_cast<DWORD>(interval_));
  thread_->SetPriority(threadPriority_);
  thread_->AfterConstruction();
  UpdateThread();
}

void TMailslotServer::CreateSlot() {
  SECURITY_ATTRIBUTES sa;
  sa.bInheritHandle = inheritHandle_ ? 1 : 0;
  // A size of 0 sets no limit, and a timeout of -1 becomes the all-ones value that makes reads
  // wait forever.
  HANDLE h = ::CreateMailslot(Cut200("\\\\.\\mailslot\\" + mailslotName_), static_cast<DWORD>(maxMessageSize_),
                              static_cast<DWORD>(readTimeOut_), &sa);
  if (h == INVALID_HANDLE_VALUE) {
    // Failure is stored as null, the one "no mailslot" value the other methods test for.
    handle_ = nullptr;
    RaiseServerError();
  }
  handle_ = h;
}

void TMailslotServer::FreeSlot() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
  handle_ = nullptr;
}

void TMailslotServer::SetMailslotName(const std::string& v) {
  if (v == mailslotName_) return;
  mailslotName_ = v;
  if (Designing()) return;
  // The old mailslot is closed first, and messages still waiting in it are lost. If the new one
  // cannot be created, the new name stays with no mailslot behind it: counts read 0 and
  // ReadMessage raises.
  FreeSlot();
  CreateSlot();
}

void TMailslotServer::SetMaxMessageSize(Integer v) {
  maxMessageSize_ = v;
  if (Designing()) return;
  // The size limit is fixed at creation, so the mailslot has to be replaced; its name is taken for
  // as long as the old handle is open.
  FreeSlot();
  CreateSlot();
}

void TMailslotServer::SetInheritHandle(bool v) {
  if (v == inheritHandle_) return;
  inheritHandle_ = v;
  if (Designing()) return;
  FreeSlot();
  CreateSlot();
}

void TMailslotServer::SetReadTimeOut(Integer v) {
  readTimeOut_ = v;
  // The timeout can be changed on the open mailslot, so waiting messages survive.
  if (handle_ != nullptr) ::SetMailslotInfo(handle_, static_cast<DWORD>(v));
}

void TMailslotServer::SetMessagePolling(bool v) {
  messagePolling_ = v;
  UpdateThread();
}

void TMailslotServer::SetThreadPriority(TThreadPriority v) {
  threadPriority_ = v;
  if (thread_ != nullptr) thread_->SetPriority(v);
  UpdateThread();
}

void TMailslotServer::SetInterval(Integer v) {
  interval_ = v;
  if (thread_ != nullptr) thread_->SetInterval(static_cast<DWORD>(v));
  UpdateThread();
}

void TMailslotServer::SetOnNewMessage(TNotifyEvent v) {
  onNewMessage_ = v;
  UpdateThread();
}

// The setters of the interval, the polling flag and the handler all end here, so they can be
// called in any order.
void TMailslotServer::UpdateThread() {
  if (thread_ == nullptr) return;
  thread_->SetPolling(interval_ != 0 && messagePolling_ && static_cast<bool>(onNewMessage_) && !Designing());
}

FILETIME TMailslotServer::GetCreationTime() const {
  FILETIME t;
  if (handle_ != nullptr) ::GetFileTime(handle_, &t, nullptr, nullptr);
  return t;
}

void TMailslotServer::SetCreationTime(const FILETIME& v) {
  if (handle_ != nullptr) ::SetFileTime(handle_, &v, nullptr, nullptr);
}

Integer TMailslotServer::GetNumberMessages() const {
  DWORD count = 0;
  // A failed query counts as an empty mailslot.
  if (handle_ == nullptr || !::GetMailslotInfo(handle_, nullptr, nullptr, &count, nullptr)) return 0;
  return static_cast<Integer>(count);
}

// With a mailslot but no message waiting, the system reports all ones, which becomes -1 here;
// ServerNewMessage tests for that.
Integer TMailslotServer::GetMessageSize() const {
  DWORD next = 0;
  if (handle_ == nullptr || !::GetMailslotInfo(handle_, nullptr, &next, nullptr, nullptr)) return 0;
  return static_cast<Integer>(next);
}

// On an empty mailslot this blocks for the read timeout, by default without end, so check
// GetNumberMessages first. A buffer smaller than the message makes the read fail and raises.
Integer TMailslotServer::ReadMessage(void* buffer, Integer count) {
  DWORD read = 0;
  if (handle_ == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    RaiseServerError();
  }
  if (!::ReadFile(handle_, buffer, static_cast<DWORD>(std::max<Integer>(count, 0)), &read, nullptr))
    RaiseServerError();
  // Tells Poll that a message was taken. It also keeps a read made outside a notification from
  // looking like a change: 3 seen, one read, 2 expected and 2 found. Inside a notification the
  // value may drop below zero until Poll sets it again.
  if (thread_ != nullptr) --thread_->LastCount;
  return static_cast<Integer>(read);
}

void TMailslotServer::NewMessage() {
  if (onNewMessage_) onNewMessage_(this);
}

// ---- TMailslotClient ------------------------------------------------------------------------

IMPLEMENT_CLASS(TMailslotClient) {
  Published<&TMailslotClient::GetMailslotName, &TMailslotClient::SetMailslotName>("MailslotName");
  Published<&TMailslotClient::GetReceiverName, &TMailslotClient::SetReceiverName>("ReceiverName");
  Published<&TMailslotClient::GetReceiver, &TMailslotClient::SetReceiver>("Receiver", rcPrimaryDomain);
  Published<&TMailslotClient::GetHandleValue>("Handle");
}

TMailslotClient::TMailslotClient(TComponent* owner) : TComponent(owner) {}

TMailslotClient::~TMailslotClient() { Disconnect(); }

void TMailslotClient::SetMailslotName(const std::string& v) {
  // An open handle belongs to the old target, so it is closed here and the next write opens the
  // new one. The other two setters do the same.
  Disconnect();
  mailslotName_ = v;
}

void TMailslotClient::SetReceiverName(const std::string& v) {
  Disconnect();
  receiverName_ = v;
}

void TMailslotClient::SetReceiver(TReceiverType v) {
  Disconnect();
  receiver_ = v;
}

// For the name "box" the results are "\\.\mailslot\box", "\\*\mailslot\box" and, with receiver
// name "PC1", "\\PC1\mailslot\box".
std::string TMailslotClient::TargetName() const {
  switch (receiver_) {
    case rcLocalComputer: return Cut200("\\\\.\\mailslot\\" + mailslotName_);
    case rcPrimaryDomain: return Cut200("\\\\*\\mailslot\\" + mailslotName_);
    case rcDomainOrComputer: return Cut200("\\\\" + receiverName_ + "\\mailslot\\" + mailslotName_);
  }
  return {};
}

void TMailslotClient::Connect() {
  if (handle_ != nullptr) return;
  HANDLE h = ::CreateFile(TargetName(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  // handle_ is set only on success, so after a failure the next write tries to open again.
  if (h == INVALID_HANDLE_VALUE) RaiseClientError();
  handle_ = h;
}

void TMailslotClient::Disconnect() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
  handle_ = nullptr;
}

Integer TMailslotClient::WriteMessage(const void* buffer, Integer count) {
  Connect();
  DWORD written = 0;
  if (count < 0 || !::WriteFile(handle_, buffer, static_cast<DWORD>(count), &written, nullptr)) {
    // A negative count never reaches WriteFile, so the error code from which the exception takes
    // its text is set by hand.
    if (count < 0) SetLastError(ERROR_INVALID_PARAMETER);
    RaiseClientError();
  }
  return static_cast<Integer>(written);
}

// ---- TMailslotTerminal ----------------------------------------------------------------------

IMPLEMENT_CLASS(TMailslotTerminal) {
  Published<&TMailslotTerminal::GetInterval, &TMailslotTerminal::SetInterval>("Interval", 250);
  Published<&TMailslotTerminal::GetMailslotName, &TMailslotTerminal::SetMailslotName>("MailslotName");
  Published<&TMailslotTerminal::GetReceiver, &TMailslotTerminal::SetReceiver>("Receiver", rcPrimaryDomain);
  Published<&TMailslotTerminal::GetReceiverName, &TMailslotTerminal::SetReceiverName>("ReceiverName");
  Published<&TMailslotTerminal::OnNewMessage>("OnNewMessage");
}

std::uint32_t TMailslotTerminal::ComputeSenderId() {
  // Layout: process id in bytes 0 to 3, user name in 4 to 35, computer name in 36 to 51. Copying
  // at most 31 and 15 characters leaves a zero at the end of each name, and the zero fill makes
  // the checksum repeatable for short names.
  unsigned char block[52] = {};
  PutU32(block, static_cast<std::uint32_t>(::getpid()));
  std::string user = net::UserName();
  std::memcpy(block + 4, user.data(), std::min<size_t>(user.size(), 31));
  std::string computer = net::ComputerName();
  std::memcpy(block + 36, computer.data(), std::min<size_t>(computer.size(), 15));
  return MemCRC(block, sizeof block);
}

TMailslotTerminal::TMailslotTerminal(TComponent* owner) : TMailslotTerminal(owner, "Terminal") {}

TMailslotTerminal::TMailslotTerminal(TComponent* owner, const std::string& mailslotName)
    : TComponent(owner), mailslotName_(mailslotName) {
  senderId_ = ComputeSenderId();
  sendStream_ = new TMemoryStream;
  ReceiveStream = new TMemoryStream;
  try {
    client_ = new TMailslotClient(this);
    client_->SetMailslotName(mailslotName_);
    client_->SetReceiver(rcPrimaryDomain);
    server_ = new TMailslotServer(this, mailslotName_);
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the streams have to be freed
    // here.
    delete sendStream_;
    delete ReceiveStream;
    throw;  // the owned client goes with the component base
  }
  server_->SetInterval(interval_);
  server_->SetMessagePolling(true);
  // Assigned last: without a handler the server does not poll, so no notification arrives before
  // the terminal is complete.
  server_->SetOnNewMessage(TNotifyEvent(this, &TMailslotTerminal::ServerNewMessage));
}

TMailslotTerminal::~TMailslotTerminal() {
  // The server (and its thread) goes first, so that no notification reaches a half-destroyed
  // terminal.
  delete server_;
  server_ = nullptr;
  delete client_;
  client_ = nullptr;
  delete sendStream_;
  delete ReceiveStream;
}

void TMailslotTerminal::SetInterval(Integer v) {
  interval_ = v;
  server_->SetInterval(v);
}

void TMailslotTerminal::SetMailslotName(const std::string& v) {
  if (v == mailslotName_) return;
  mailslotName_ = v;
  server_->SetMailslotName(v);
  // The client follows the server's name, so a separate target set through GetClient has to be set
  // again after a rename.
  client_->SetMailslotName(v);
}

void TMailslotTerminal::WriteMessage(const void* buffer, Integer count) {
  // The event reports the payload size in 16 bits, and a receiving terminal drops anything larger.
  // A rejected call uses up no sequence number.
  if (count < 0 || count > 65535) throw EMailslotClientError(MailslotErrorMessage(ERROR_INVALID_PARAMETER));
  // The first message carries 1. A failed send leaves a gap, which receivers accept because they
  // only ask for a higher number.
  ++sequence_;
  unsigned char header[8];
  PutU32(header, senderId_);
  PutU32(header + 4, sequence_);
  sendStream_->SetSize(0);
  sendStream_->Write(header, 8);
  if (count > 0) sendStream_->Write(buffer, count);
  // Header and payload go out in a single write, since each write makes one message: 5 bytes of
  // payload give a message of 13.
  client_->WriteMessage(sendStream_->GetMemory(), count + 8);
}

void TMailslotTerminal::ServerNewMessage(TObject*) {
  // A batch at a time: the server's thread comes back at once for the rest.
  for (Integer taken = 0; taken < MaxMessagesPerTurn && server_->GetNumberMessages() > 0; ++taken) {
    const Integer size = server_->GetMessageSize();
    if (size < 0) break;
    ReceiveStream->SetSize(size);
    ReceiveStream->SetPosition(0);
    // The message is read before its header is checked, so that a malformed one leaves the
    // mailslot instead of blocking those behind it.
    server_->ReadMessage(ReceiveStream->GetMemory(), size);
    // A message without the whole header, or with a payload beyond the 16-bit size, comes
    // from no terminal: it is dropped.
    if (size < 8 || size - 8 > 65535) continue;
    const auto* p = static_cast<const unsigned char*>(ReceiveStream->GetMemory());
    const std::uint32_t id = GetU32(p);
    const std::uint32_t sequence = GetU32(p + 4);
    ReceiveStream->SetPosition(8);
    // A message is new if its sender is unknown or its number is higher than the last one
    // accepted. After 7, another 7 or a late 6 is dropped; 9 is accepted, and an 8 arriving after
    // it is dropped.
    bool isNew = false;
    auto it = std::find_if(senders_.begin(), senders_.end(), [&](const TSenderRecord& r) { return r.SenderId == id; });
    if (it == senders_.end()) {
      senders_.push_front({id, sequence});
      // A sender let go here is unknown again, so its next message is accepted whatever its
      // number.
      if (senders_.size() > MaxSenders) senders_.pop_back();
      isNew = true;
    } else if (sequence > it->Sequence) {
      // Heard again: to the front, so that the senders heard longest ago are the ones let go.
      TSenderRecord r{id, sequence};
      senders_.erase(it);
      senders_.push_front(r);
      isNew = true;
    }
    // Ids above 0x7FFFFFFF arrive as negative Integers, so handlers should cast back to unsigned
    // before comparing. The terminal's own messages are not filtered out when it writes to the
    // name it listens on.
    if (isNew && OnNewMessage) OnNewMessage(this, static_cast<Integer>(id), static_cast<Word>(size - 8));
  }
}
